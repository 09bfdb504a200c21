/*
 * Keeps the disclaimer's wording as compile-time views over string literals, in a long form of two
 * paragraphs and a short form of separate points. The two forms overlap, so a change of meaning in
 * one usually needs the same change in the other.
 */
#pragma once
// The disclaimer, shown at first start and on the Settings panel's Legal & Privacy tab.

#include <array>
#include <string_view>

namespace qm {

inline constexpr std::string_view kDisclaimerParagraph1 =
    "Quellmark is a local-first trading discipline journal and risk review tool. It does not provide "
    "financial advice, trading signals, trade recommendations, or predictions. All trading decisions are your "
    "responsibility. Trading involves risk, and losses are possible.";
inline constexpr std::string_view kDisclaimerParagraph2 =
    "Your journal data is stored locally on this device. Quellmark does not sync your trade history to the "
    "cloud. Export backups regularly and store them somewhere safe.";
// The size is written out: a sixth point does not compile until the 5 is raised, and removing one
// without lowering it leaves an empty view at the end.
inline constexpr std::array<std::string_view, 5> kDisclaimerPoints{
    "Not financial advice, trading signals, or predictions.",
    "Trading involves risk. Losses are possible.",
    "You are responsible for your own trades.",
    "Your data is stored locally on this device.",
    "Export backups regularly to protect your history.",
};

} // namespace qm
