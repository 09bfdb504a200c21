#pragma once
// Whether a text handed over in pieces is one complete JSON document, decided as isJsonText decides
// it, without the whole text ever being held: the items of the lists near the top of the document
// (a journal file's trades) are checked one at a time as they arrive, and the rest of the document
// around those lists is checked at the end. A journal file of a long journal is checked this way in
// a few megabytes instead of several times its size.

#include <memory>
#include <string_view>

namespace qm {

class JsonTextCheck
{
public:
    JsonTextCheck();
    ~JsonTextCheck();
    JsonTextCheck(const JsonTextCheck&) = delete;
    JsonTextCheck& operator=(const JsonTextCheck&) = delete;

    // The next piece of the text (any length, cut anywhere).
    void add(std::string_view piece);
    // Whether the pieces so far make one complete JSON document.
    bool finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace qm
