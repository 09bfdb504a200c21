// Any bytes given to the journal loader: it must answer "journal" or "not a journal" and never
// crash, however deep, large or malformed the input is. Saving and loading an accepted journal
// settles after one round (a first load may migrate an old layout): from then on a save and a load
// change nothing.
#include "model/json_codec.h"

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
    return 0;
}
