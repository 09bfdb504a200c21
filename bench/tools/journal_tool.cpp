// quellmark_journal_tool generate N SEED OUT.json [--compact]
// quellmark_journal_tool load FILE.json
#include "journal_generator.h"

#include "model/json_codec.h"

#include <cstdio>
#include <malloc.h>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

// Makes journals as JSON files and measures what one costs in memory. The generate branch turns a
// trade count and a seed into a file; the load branch reads a file whole, decodes it and prints
// its resident memory. Exit code 1 means that branch failed, 2 that the arguments fit neither
// form.
int main(int argc, char** argv)
{
    using namespace qm;
    if (argc >= 5 && std::string(argv[1]) == "generate") {
        bench::GeneratorOptions options;
        options.trades = std::strtoull(argv[2], nullptr, 10);
        options.seed = std::strtoull(argv[3], nullptr, 10);
        const Journal journal = bench::generateJournal(options);
        const bool compact = argc > 5 && std::string(argv[5]) == "--compact";
        std::ofstream out(argv[4], std::ios::binary);
        out << encodeJournal(journal, compact ? JsonStyle::Compact : JsonStyle::Indented);
        return out ? 0 : 1;
    }
    if (argc == 3 && std::string(argv[1]) == "load") {
        std::ifstream in(argv[2], std::ios::binary | std::ios::ate);
        const auto size = static_cast<std::size_t>(in.tellg());
        in.seekg(0);
        std::string text;
        text.reserve(size + 64);
        text.resize(size);
        in.read(text.data(), static_cast<std::streamsize>(size));
        // Taken before the move below, after which the length of text can't be relied on.
        const std::size_t bytes = text.size();
        DecodedJournal decoded = decodeOwnedJournal(std::move(text), systemNow());
        text = std::string();
        if (!decoded.journal) {
            std::cerr << "not a journal: " << decoded.error << "\n";
            return 1;
        }
        // Hands freed heap pages back to the system, so the resident figure is closer to what the
        // decoded journal still holds.
        malloc_trim(0);
        long pages = 0, resident = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
                resident = 0;
            }
            std::fclose(statm);
        }
        // statm counts pages, taken here as 4096 bytes: 50000 resident pages print as 204 MB.
        std::cout << "loaded " << decoded.journal->trades.size() << " trades from " << bytes
                  << " bytes; resident after load: " << resident * 4096 / 1000000 << " MB\n";
        return 0;
    }
    std::cerr << "usage: quellmark_journal_tool generate N SEED OUT.json [--compact] | load FILE.json\n";
    return 2;
}
