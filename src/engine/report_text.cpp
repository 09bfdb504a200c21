/*
 * Turns plain text and amounts into strings for an HTML report or a file name. The functions keep
 * no state; escapeHtml wraps appendEscaped, which adds to a string the caller is already building.
 */
#include "engine/report_text.h"

#include "engine/format.h"
#include "engine/text.h"

#include <cmath>

namespace qm {

void appendEscaped(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

std::string escapeHtml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

std::string reportMoney(double amount)
{
    // NaN and infinities are replaced first, so neither the sign test nor the formatter meets
    // them.
    const double v = std::isfinite(amount) ? amount : 0.0;
    return (v < 0 ? "-$" : "$") + groupedDecimal(std::fabs(v), 2);
}

std::string truncateText(std::string_view text, std::size_t limit)
{
    const std::string_view t = trimmed(text);
    // Byte offsets where each code point starts; continuation bytes are 10xxxxxx.
    std::size_t count = 0;
    // For "abcdef" with limit 5, the fifth code point starts at byte 4, so cutAt is 4, count ends
    // at 6 and the result is "abcd…".
    std::size_t cutAt = t.size();
    for (std::size_t i = 0; i < t.size(); ++i) {
        if ((static_cast<unsigned char>(t[i]) & 0xC0U) != 0x80U) {
            if (limit > 0 && count == limit - 1) {
                cutAt = i;
            }
            ++count;
        }
    }
    if (count <= limit) {
        return std::string(t);
    }
    // With limit 0 no cut point was recorded, so text that isn't blank becomes just "…".
    return std::string(t.substr(0, limit == 0 ? 0 : cutAt)) + "…";
}

std::string fileNamePart(std::string_view accountName)
{
    if (accountName.empty()) {
        return "account";
    }
    std::string out;
    bool inRun = false;
    for (const char c : accountName) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_';
        if (kept) {
            out += c;
            inRun = false;
        } else if (!inRun) {
            out += '-';
            inRun = true;
        }
    }
    if (out.size() > 30) {
        // Cutting by bytes can't split a character, because everything kept is ASCII.
        out.resize(30);
    }
    return out;
}

} // namespace qm
