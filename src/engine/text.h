/*
 * Trims text and folds ASCII case by fixed character ranges, independent of the locale. Trimming
 * returns a view and copies nothing, while the two case functions return new strings.
 */
#pragma once
// Small text helpers shared by the engine: trimming and ASCII case folding.

#include <string>
#include <string_view>

namespace qm {

inline bool isBlankChar(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The view points into the caller's characters and must not outlive them; all-blank text gives an
// empty view.
inline std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlankChar(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlankChar(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Bytes outside a to z pass unchanged, so multi-byte UTF-8 characters stay intact.
inline std::string asciiUpper(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

inline std::string asciiLower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// Equal once both are lower-cased.
inline bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // Folding never changes the length, so different sizes cannot match.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        // Folds one character pair at a time, which avoids building two lower-cased strings.
        x = (x >= 'A' && x <= 'Z') ? static_cast<char>(x - 'A' + 'a') : x;
        y = (y >= 'A' && y <= 'Z') ? static_cast<char>(y - 'A' + 'a') : y;
        if (x != y) {
            return false;
        }
    }
    return true;
}

} // namespace qm
