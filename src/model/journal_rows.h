#pragma once
// Reading a journal kept by record, as the local mirror keeps it.

#include "model/json_codec.h"

#include <memory>
#include <optional>
#include <string_view>

namespace qm {

// A journal kept as the local mirror keeps it: the compact text of its document around an empty
// `trades` list (`head` ends with the list's '[', `tail` begins with its ']') and the compact text
// of each trade apart. The reader decodes each trade as it is handed over, so that the text of the
// whole journal is never put together, and gives the same journal as decodeJournalRaw of
// head + (the trades joined by ',') + tail. It gives up (and that text must be decoded instead)
// whenever anything is unusual: a trade that is not one JSON object, a text that does not parse,
// a document that is not a valid journal or whose trades are not that one list.
class JournalRowReader
{
public:
    JournalRowReader();
    ~JournalRowReader();
    JournalRowReader(const JournalRowReader&) = delete;
    JournalRowReader& operator=(const JournalRowReader&) = delete;

    // The next trade's text (read before the call returns, or copied).
    void addTrade(std::string_view json);
    // The accepted journal, not normalised (see normaliseDecoded), whose trades are the records
    // decoded from the texts handed over, in order; nothing when the reader gave up.
    std::optional<DecodedJournal> finish(std::string_view head, std::string_view tail);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The normalisation decodeJournal applies to an accepted journal, for a journal decoded raw.
DecodedJournal normaliseDecoded(DecodedJournal decoded, Instant now);

} // namespace qm
