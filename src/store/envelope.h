#pragma once
// The journal envelope: the JSON wrapper of journal.json and of every backup file.

#include "model/records.h"
#include "store/atomic_write.h"
#include "store/expected.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

inline constexpr std::string_view kEnvelopeApp = "Quellmark";

struct EnvelopeHeader {
    std::string appVersion; // the application version, or a label for special backups
    std::string createdAt;
    std::string updatedAt;
};

// Preference keys with their values, in the order they are written.
using Preferences = std::vector<std::pair<std::string, std::string>>;

// The envelope as JSON indented by two spaces.
std::string buildEnvelope(const EnvelopeHeader& header, const Journal& journal, const Preferences& prefs);
// The same around a journal given as compact JSON text (the local mirror).
std::string buildEnvelopeAround(const EnvelopeHeader& header, std::string_view compactJournal,
                                const Preferences& prefs);

// The envelope of buildEnvelope handed to `put` in pieces of about `pieceSize` bytes, each trade
// indented from its compact text on the way: the file text of a long journal is never held whole
// (it is about twice the size of the compact journal). False when `put` refused a piece.
inline constexpr std::size_t kEnvelopePieceSize = std::size_t{1} << 20;
bool writeEnvelopePieces(const EnvelopeHeader& header, const Journal& journal, const Preferences& prefs,
                         const PieceSink& put, std::size_t pieceSize = kEnvelopePieceSize);

// A journal file's content once read: an envelope (an object whose `journal` field holds an
// object) or any other JSON document, which is taken as a bare journal with no times.
struct UnwrappedFile {
    std::string text;
    bool isEnvelope = false;
    std::size_t journalBegin = 0; // where the journal's JSON text lies in `text`
    std::size_t journalLength = 0;
    std::optional<std::string> createdAt;
    std::optional<std::string> updatedAt;
    std::optional<double> schemaVersion;
    Preferences localPrefs; // the fields of `localPrefs` whose values are strings

    std::string_view journalText() const
    {
        return std::string_view(text).substr(journalBegin, journalLength);
    }
};

// Fails when the text is not JSON.
Expected<UnwrappedFile> unwrapJournalFile(std::string text);

// The times an envelope carries before its journal, read from the first bytes of a journal file
// (as every file this program writes has them). Nothing when the text does not begin as an
// object whose `updatedAt` text comes before its `journal` object, or holds anything unusual
// before it; the whole file must then be read.
struct EnvelopeStart {
    std::optional<std::string> createdAt;
    std::string updatedAt;
};
std::optional<EnvelopeStart> readEnvelopeStart(std::string_view start);

// Whether the text is one complete JSON document.
bool isJsonText(std::string_view text);

} // namespace qm
