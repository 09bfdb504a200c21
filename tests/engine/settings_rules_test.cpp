/*
 * Covers the rules behind editing settings, where each edit takes a value and returns a changed
 * copy. A discipline edit is a pair of steps: the field is written first, then its key is reported
 * so that the mode and the stored form follow. Typed numbers are read from text, and the
 * behaviour-rule editor turns switches, modes and typed fields into stored entries, filling in
 * defaults where nothing was stored and refusing numbers below a rule's minimum.
 */
#include "engine/behavior_rules_edit.h"
#include "engine/form_numbers.h"
#include "engine/settings_rules.h"
#include "model/journal_ops.h"
#include "model/json_codec.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qm {
namespace {

// ---- Discipline mode ------------------------------------------------------------------------------

TEST(SettingsRules, EachDisciplineKeyTurnsThePresetToCustomAndOthersDoNot)
{
    // Starts from a named preset so that both outcomes can be told apart: Custom after a
    // discipline key, still Guided after another one.
    const Settings guided = withDisciplinePresetChosen(defaultSettings(), RiskMode::Guided);
    for (std::string_view key : kDisciplineSettingKeys) {
        EXPECT_EQ(afterSettingChanged(guided, key).riskMode, RiskMode::Custom) << key;
    }
    for (std::string_view key : {"showDisciplineConfirmations", "themeMode", "tradingTimezone", "dailyResetSchedule"}) {
        EXPECT_EQ(afterSettingChanged(guided, key).riskMode, RiskMode::Guided) << key;
    }
    Settings custom = guided;
    custom.riskMode = RiskMode::Custom;
    // A mode that is already Custom stays so; a further edit does not switch it back to a preset.
    EXPECT_EQ(afterSettingChanged(custom, "maxRiskEnforcement").riskMode, RiskMode::Custom);
}

TEST(SettingsRules, ChoosingAPresetAgainRestoresAllSixValues)
{
    Settings s = withDisciplinePresetChosen(defaultSettings(), RiskMode::Guided);
    s.requireNoteAfterViolation = false;
    s = afterSettingChanged(s, "requireNoteAfterViolation");
    s.maxRiskEnforcement = Enforcement::Block;
    s = afterSettingChanged(s, "maxRiskEnforcement");
    // Makes sure the edits really left the preset, otherwise the restore below would prove
    // nothing.
    ASSERT_EQ(s.riskMode, RiskMode::Custom);

    // Choosing the preset overwrites the hand-made edits: the note requirement goes from false
    // back to true and the max risk enforcement from Block back to Warn.
    const Settings again = withDisciplinePresetChosen(s, RiskMode::Guided);
    EXPECT_EQ(again.riskMode, RiskMode::Guided);
    EXPECT_EQ(again.maxRiskEnforcement, Enforcement::Warn);
    EXPECT_EQ(again.minRREnforcement, Enforcement::Warn);
    EXPECT_EQ(again.dailyLossEnforcement, Enforcement::Warn);
    EXPECT_TRUE(again.requireNoteAfterViolation);
    EXPECT_FALSE(again.requireChecklistBeforeSave);
    EXPECT_TRUE(again.requirePlanBreakReview);
}

// A value stored with a wrong type hides its switch; a value written by the panel replaces it for good.
TEST(SettingsRules, AWrongTypedValueIsReplacedByTheOneWritten)
{
    // The mode is stored as a valid GUIDED, so the Custom expected at the end can only come from
    // the edit.
    const std::string text = R"({"version":3,"trades":[],"plans":[{"id":"plan_a"}],)"
                             R"("settings":{"requireNoteAfterViolation":"yes","riskMode":"GUIDED"}})";
    DecodedJournal decoded = decodeJournal(text, *parseIso("2026-01-01T00:00:00.000Z"));
    // One setting of the wrong type does not make the journal unreadable; decoding succeeds and
    // the bad value is remembered for its key.
    ASSERT_TRUE(decoded.journal) << decoded.error;
    Settings s = decoded.journal->settings;
    EXPECT_FALSE(settingHoldsItsType(s, "requireNoteAfterViolation"));
    EXPECT_TRUE(settingHoldsItsType(s, "requirePlanBreakReview"));

    s.requireNoteAfterViolation = false; // the default: the codec would write the kept "yes" back
    // Assigning a bool cannot discard the remembered text. Reporting the key does, and after that
    // the typed value is the one encoded.
    s = afterSettingChanged(s, "requireNoteAfterViolation");
    EXPECT_TRUE(settingHoldsItsType(s, "requireNoteAfterViolation"));
    EXPECT_NE(encodeSettings(s).find(R"("requireNoteAfterViolation":false)"), std::string::npos) << encodeSettings(s);
    EXPECT_EQ(s.riskMode, RiskMode::Custom);
}

TEST(SettingsRules, ModeAndResetLabels)
{
    EXPECT_EQ(riskModeLabel(RiskMode::Flexible), "Flexible");
    EXPECT_EQ(riskModeLabel(RiskMode::Custom), "Custom");
    Settings s = defaultSettings();
    EXPECT_EQ(dailyResetLabel(s), "5:00 PM New York");
    s.dailyResetSchedule = DailyResetSchedule::LocalMidnight;
    EXPECT_EQ(dailyResetLabel(s), "Midnight Local");
    s.dailyResetSchedule = DailyResetSchedule::CustomLocal;
    EXPECT_EQ(dailyResetLabel(s), "Custom 17:00");
    s.customDailyResetTime = "08:30";
    EXPECT_EQ(dailyResetLabel(s), "Custom 08:30");
    // An emptied time falls back to 17:00, the same label as before a custom time was set.
    s.customDailyResetTime = "";
    EXPECT_EQ(dailyResetLabel(s), "Custom 17:00");
}

TEST(SettingsRules, ResetTimes)
{
    for (const char* good : {"00:00", "17:00", "23:59"}) {
        EXPECT_TRUE(isResetTime(good)) << good;
    }
    // Both parts need two digits, hours end at 23 and minutes at 59. Nothing is trimmed, so a
    // trailing space is enough to refuse an otherwise good time.
    for (const char* bad : {"24:00", "12:60", "7:00", "07:0", "ab:cd", "", "07:00 "}) {
        EXPECT_FALSE(isResetTime(bad)) << bad;
    }
}

TEST(FormNumbers, ReadsAsNumberDoes)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Empty and blank text read as 0 and not as missing, so a caller that must tell them from a
    // typed 0 has to look at the text. Outer spaces are ignored, but the rest must be a number as
    // a whole: "5x" gives nothing rather than 5.
    const Case cases[] = {{"", 0.0},        {"  ", 0.0},       {"5", 5.0},        {" 12.5 ", 12.5},
                          {"-3", -3.0},     {"+2", 2.0},       {".5", 0.5},       {"5.", 5.0},
                          {"1e3", 1000.0},  {"abc", std::nullopt}, {"5x", std::nullopt}, {"--1", std::nullopt},
                          {"1,000", std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(formNumber(c.text), c.value) << c.text;
    }
    // Infinity is accepted as a number, so a caller that needs a finite value has to check for
    // that itself.
    EXPECT_TRUE(std::isinf(*formNumber("Infinity")));
}

// ---- Behaviour-rule editor ------------------------------------------------------------------------

TEST(BehaviorRulesEdit, SwitchingOnStoresTheWholeEntryWithTheDefaults)
{
    const std::optional<BehaviorRules> none;
    const BehaviorRules a = withBehaviorRuleEnabled(none, BehaviorRuleKind::CooldownAfterLoss, true);
    ASSERT_TRUE(a.cooldownAfterLoss);
    EXPECT_TRUE(a.cooldownAfterLoss->enabled);
    EXPECT_EQ(a.cooldownAfterLoss->mode, "warn");
    EXPECT_EQ(a.cooldownAfterLoss->minutes, 15);

    const BehaviorRules b = withBehaviorRuleEnabled(none, BehaviorRuleKind::CooldownAfterConsecutiveLosses, true);
    EXPECT_EQ(b.cooldownAfterConsecutiveLosses->losses, 3);
    EXPECT_EQ(b.cooldownAfterConsecutiveLosses->minutes, 30);
    const BehaviorRules c = withBehaviorRuleEnabled(none, BehaviorRuleKind::PauseAfterRuleBreakingLoss, true);
    EXPECT_EQ(c.pauseAfterRuleBreakingLoss->requireReview, true);
    const BehaviorRules d = withBehaviorRuleEnabled(none, BehaviorRuleKind::RequireReviewAfterLargeLoss, true);
    // Two layers of optional: the outer one tells whether the threshold is stored at all, the
    // inner one whether it holds a number or null.
    EXPECT_EQ(d.requireReviewAfterLargeLoss->thresholdR, std::optional<std::optional<double>>(2.0));
    // Here the field is stored and its value is null. Without std::in_place, std::nullopt would
    // empty the outer layer and mean a field that is not stored.
    EXPECT_EQ(d.requireReviewAfterLargeLoss->thresholdAmount, std::optional<std::optional<double>>(std::in_place, std::nullopt));
    EXPECT_EQ(withBehaviorRuleEnabled(none, BehaviorRuleKind::DailyMaxTrades, true).dailyMaxTrades->count, 5);
    EXPECT_EQ(withBehaviorRuleEnabled(none, BehaviorRuleKind::SessionMaxTrades, true).sessionMaxTrades->count, 3);
    EXPECT_TRUE(withBehaviorRuleEnabled(none, BehaviorRuleKind::RequireReviewAfterPlaybookMismatchLoss, true)
                    .requireReviewAfterPlaybookMismatchLoss->enabled);
    // Only the rule switched on is stored.
    EXPECT_FALSE(a.dailyMaxTrades);
}

TEST(BehaviorRulesEdit, SwitchingOffKeepsTheRestAndOnAgainKeepsStoredValues)
{
    BehaviorRules rules;
    // The count of 8 and the mode "block" differ from the defaults 5 and "warn", so a switch that
    // rebuilt the entry would show up below.
    rules.dailyMaxTrades = TradeCountRule{true, "block", 8.0, {}};
    const BehaviorRules off = withBehaviorRuleEnabled(rules, BehaviorRuleKind::DailyMaxTrades, false);
    EXPECT_FALSE(off.dailyMaxTrades->enabled);
    EXPECT_EQ(off.dailyMaxTrades->mode, "block");
    EXPECT_EQ(off.dailyMaxTrades->count, 8);
    const BehaviorRules on = withBehaviorRuleEnabled(off, BehaviorRuleKind::DailyMaxTrades, true);
    EXPECT_TRUE(on.dailyMaxTrades->enabled);
    EXPECT_EQ(on.dailyMaxTrades->count, 8);
    // Switching off a rule never stored stores nothing.
    EXPECT_FALSE(withBehaviorRuleEnabled(std::nullopt, BehaviorRuleKind::DailyMaxTrades, false).dailyMaxTrades);
}

TEST(BehaviorRulesEdit, ModeAndFieldChangesSwitchTheRuleOn)
{
    // Setting a mode on a rule that was not stored creates the entry first, which is why the
    // default of 15 minutes appears beside the chosen mode.
    const BehaviorRules moded = withBehaviorRuleMode(std::nullopt, BehaviorRuleKind::CooldownAfterLoss, "block");
    EXPECT_TRUE(moded.cooldownAfterLoss->enabled);
    EXPECT_EQ(moded.cooldownAfterLoss->mode, "block");
    EXPECT_EQ(moded.cooldownAfterLoss->minutes, 15);

    // Unlike the mode change, a field change can be refused, so it returns an optional that must
    // be checked before use.
    auto fielded = withBehaviorRuleField(std::nullopt, BehaviorRuleKind::SessionMaxTrades, BehaviorRuleField::Count, "2");
    ASSERT_TRUE(fielded);
    EXPECT_TRUE(fielded->sessionMaxTrades->enabled);
    EXPECT_EQ(fielded->sessionMaxTrades->count, 2);
}

TEST(BehaviorRulesEdit, FieldsBelowTheirMinimumAreRefused)
{
    struct Case {
        BehaviorRuleKind kind;
        BehaviorRuleField field;
        const char* typed;
        bool accepted;
    };
    // The least accepted values differ by rule: 1 minute passes and 0.5 does not, 2 losses pass
    // and 1 does not, and a count of 0 is refused. Blank text is refused for minutes but accepted
    // for a large-loss threshold, where it means no threshold.
    const Case cases[] = {
        {BehaviorRuleKind::CooldownAfterLoss, BehaviorRuleField::Minutes, "1", true},
        {BehaviorRuleKind::CooldownAfterLoss, BehaviorRuleField::Minutes, "0.5", false},
        {BehaviorRuleKind::CooldownAfterLoss, BehaviorRuleField::Minutes, "", false},
        {BehaviorRuleKind::CooldownAfterLoss, BehaviorRuleField::Minutes, "ten", false},
        {BehaviorRuleKind::CooldownAfterConsecutiveLosses, BehaviorRuleField::Losses, "2", true},
        {BehaviorRuleKind::CooldownAfterConsecutiveLosses, BehaviorRuleField::Losses, "1", false},
        {BehaviorRuleKind::DailyMaxTrades, BehaviorRuleField::Count, "0", false},
        {BehaviorRuleKind::RequireReviewAfterLargeLoss, BehaviorRuleField::ThresholdR, "-1", false},
        {BehaviorRuleKind::RequireReviewAfterLargeLoss, BehaviorRuleField::ThresholdAmount, "", true},
        // A field the rule does not have.
        {BehaviorRuleKind::DailyMaxTrades, BehaviorRuleField::Minutes, "5", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withBehaviorRuleField(std::nullopt, c.kind, c.field, c.typed).has_value(), c.accepted)
            << behaviorRuleKey(c.kind) << " " << c.typed;
    }
}

TEST(BehaviorRulesEdit, ALargeLossThresholdOfZeroOrNothingIsStoredAsNull)
{
    // A typed 0 and a blank field end in the same stored null, so the two cannot be told apart
    // afterwards.
    for (const char* typed : {"0", "", "  "}) {
        auto rules = withBehaviorRuleField(std::nullopt, BehaviorRuleKind::RequireReviewAfterLargeLoss,
                                           BehaviorRuleField::ThresholdR, typed);
        ASSERT_TRUE(rules) << typed;
        EXPECT_EQ(rules->requireReviewAfterLargeLoss->thresholdR, std::optional<std::optional<double>>(std::in_place, std::nullopt));
        // The view flattens the two layers, so a stored null reads as a plain missing value.
        EXPECT_EQ(behaviorRuleView(rules, BehaviorRuleKind::RequireReviewAfterLargeLoss).thresholdR, std::nullopt);
    }
    auto amount = withBehaviorRuleField(std::nullopt, BehaviorRuleKind::RequireReviewAfterLargeLoss,
                                        BehaviorRuleField::ThresholdAmount, "250");
    EXPECT_EQ(amount->requireReviewAfterLargeLoss->thresholdAmount, std::optional<std::optional<double>>(250.0));
    // The R threshold keeps its default when only the amount was set.
    EXPECT_EQ(amount->requireReviewAfterLargeLoss->thresholdR, std::optional<std::optional<double>>(2.0));
}

TEST(BehaviorRulesEdit, IntroNamesTheAccount)
{
    // The name is trimmed before it goes into the sentence, and a blank one is replaced by a
    // general phrase. Just the start is compared, so the rest of the text can change without
    // breaking this test.
    EXPECT_TRUE(activeDisciplineIntro("  Funded 50K ").starts_with("Your behavior rules for Funded 50K. All rules"));
    EXPECT_TRUE(activeDisciplineIntro(" ").starts_with("Your behavior rules for the active account. All rules"));
}

} // namespace
} // namespace qm
