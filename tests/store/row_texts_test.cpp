#include "store/row_texts.h"
#include "store_fixtures.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using namespace qm::test;

// Trades whose texts differ in length, every third one with its text already kept.
std::vector<TradePtr> trades(int count)
{
    std::vector<TradePtr> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(makeTrade(i + 1, "acct", std::string(static_cast<std::size_t>(i % 7) * 300, 'n')));
        if (i % 3 == 0) {
            (void)compactTradeJson(*out.back());
        }
    }
    return out;
}

std::string expectedText(const Trade& trade)
{
    return encodeTrade(trade);
}

// Both sources give every written trade's text in order, whatever the count against the batches
// and buffers of the one that encodes ahead; only the cached source keeps texts.
TEST(RowTexts, GiveEachWrittenTradesTextInOrder)
{
    constexpr auto batch = RowTextsEncodedAhead::kBatch;
    constexpr auto slots = RowTextsEncodedAhead::kSlots;
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, batch - 1, batch, batch + 1, batch * slots,
                                    batch * slots + 1, batch * slots * 3 + 5}) {
        for (const bool ahead : {false, true}) {
            const auto all = trades(static_cast<int>(count * 2 + 3));
            std::vector<std::size_t> writes;
            for (std::size_t i = 0; i < count; ++i) {
                writes.push_back(i * 2 + 1); // every other trade
            }
            const auto texts = rowTexts(all, writes, ahead ? 0 : writes.size() + 1);
            for (std::size_t w = 0; w < writes.size(); ++w) {
                const Trade& trade = *all[writes[w]];
                const bool keptBefore = trade.json.get() != nullptr;
                ASSERT_EQ(texts->next(), expectedText(trade)) << count << " " << ahead << " " << w;
                EXPECT_EQ(trade.json.get() != nullptr, keptBefore || !ahead) << count << " " << w;
            }
        }
    }
}

// A commit that fails half-way drops the source with texts still to come: the encoding stops.
TEST(RowTexts, EncodingAheadStopsWhenTheWriterGivesUp)
{
    const auto all = trades(1000);
    std::vector<std::size_t> writes(all.size());
    for (std::size_t i = 0; i < writes.size(); ++i) {
        writes[i] = i;
    }
    for (const std::size_t taken : {std::size_t{0}, std::size_t{1}, std::size_t{70}}) {
        RowTextsEncodedAhead texts(all, writes);
        for (std::size_t w = 0; w < taken; ++w) {
            ASSERT_EQ(texts.next(), expectedText(*all[w]));
        }
    }
}

TEST(RowTexts, TextOnceMatchesTheKeptTextWithoutKeepingIt)
{
    const TradePtr trade = makeTrade(3, "acct", "line\nbreak \"quoted\" é");
    std::string scratch = "old content that is longer than nothing";
    const std::string once(compactTradeJsonOnce(*trade, scratch));
    EXPECT_EQ(trade->json.get(), nullptr);
    EXPECT_EQ(once, compactTradeJson(*trade));
    EXPECT_EQ(compactTradeJsonOnce(*trade, scratch).data(), compactTradeJson(*trade).data()) << "the kept text";
}

} // namespace
} // namespace qm
