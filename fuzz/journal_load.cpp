// Any bytes given to the journal loader: it must answer "journal" or "not a journal" and never
// crash, however deep, large or malformed the input is. Saving and loading an accepted journal
// settles after one round (a first load may migrate an old layout): from then on a save and a load
// change nothing. Elements that are not records, put anywhere in its trades list, are dropped one
// by one: the journal read is the same, and each of them is reported.
#include "model/json_codec.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qm;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Instant now = *parseIso("2026-01-01T00:00:00.000Z");
    const DecodedJournal decoded = decodeJournal(text, now);
    if (!decoded.journal) {
        return 0;
    }
    const DecodedJournal settled = decodeJournal(encodeJournal(*decoded.journal, JsonStyle::Indented), now);
    if (!settled.journal) {
        std::abort();
    }
    const std::string saved = encodeJournal(*settled.journal, JsonStyle::Indented);
    const DecodedJournal again = decodeJournal(saved, now);
    if (!again.journal || encodeJournal(*again.journal, JsonStyle::Indented) != saved) {
        std::abort();
    }

    // Junk among the trades, at places taken from the input's bytes.
    static constexpr std::array<std::string_view, 6> kJunk{"null", "0", "\"x\"", "[]", "true", "[{}]"};
    const CompactFrame frame = encodeJournalFrame(*again.journal);
    std::string junked = frame.head;
    std::size_t added = 0;
    const auto addJunk = [&](std::size_t at) {
        const std::uint8_t pick = size > 0 ? data[at % size] : 0;
        if (pick % 3 == 0) {
            junked += kJunk[pick % kJunk.size()];
            junked += ',';
            ++added;
        }
    };
    for (std::size_t i = 0; i < again.journal->trades.size(); ++i) {
        addJunk(i);
        junked += compactTradeJson(*again.journal->trades[i]);
        junked += ',';
    }
    addJunk(again.journal->trades.size());
    junked += "null";
    ++added;
    junked += frame.tail;
    const DecodedJournal cleaned = decodeJournal(junked, now);
    if (!cleaned.journal || cleaned.dropped.size() != added ||
        encodeJournal(*cleaned.journal, JsonStyle::Compact) !=
            encodeJournal(*again.journal, JsonStyle::Compact)) {
        std::abort();
    }
    return 0;
}
