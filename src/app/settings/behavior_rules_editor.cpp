/*
 * Shows one card per behavior rule and turns each user change into a commit of a new journal. The
 * constructor builds the cards from kRuleTexts and connects their controls; setJournal then fills
 * them from the working account's rules. An edit takes the rules of the held journal, makes a
 * changed copy and passes it to store, which commits it. If no new journal has arrived by the time
 * the commit returns, store fills the controls again from the old one. Until the first setJournal
 * there is no journal, and edits are ignored.
 */
#include "app/settings/behavior_rules_editor.h"

#include "app/formatting.h"
#include "app/ui/widgets.h"
#include "model/number_text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qm {

namespace {

// The texts are UTF-8 and must be read with fromUtf8.
struct RuleText {
    BehaviorRuleKind kind;
    const char* title;
    const char* hint;
};
// The cards appear in this order, and a kind without an entry gets no card. The size must match
// the entries: a larger one would compile and leave entries with null texts.
const std::array<RuleText, 7> kRuleTexts{{
    {BehaviorRuleKind::CooldownAfterLoss, "Cooldown after a losing trade", "Starts a timer after any closed loss."},
    {BehaviorRuleKind::CooldownAfterConsecutiveLosses, "Cooldown after consecutive losses",
     "Starts a timer after N losing trades in a row."},
    {BehaviorRuleKind::PauseAfterRuleBreakingLoss, "Pause after a rule-breaking loss",
     "Pauses for the rest of the day, or until you complete a review."},
    {BehaviorRuleKind::RequireReviewAfterLargeLoss, "Require review after a large loss",
     "Asks for a short review when a loss crosses your threshold (R and/or $)."},
    {BehaviorRuleKind::DailyMaxTrades, "Daily max trades", "Caps how many trades you log per day in this account."},
    {BehaviorRuleKind::SessionMaxTrades, "Session max trades",
     "Caps trades per session label. Counts trades that share a session label - fires only when the trade being "
     "logged has one."},
    {BehaviorRuleKind::RequireReviewAfterPlaybookMismatchLoss, "Require review after a playbook-mismatch loss",
     "Asks for a review when a loss was logged with setup-fit warnings."},
}};

// The number inputs of a rule, from left to right. The label is shown above the input and also
// ends its object name, so changing a label renames the widget.
std::vector<std::pair<BehaviorRuleField, const char*>> fieldsOf(BehaviorRuleKind kind)
{
    switch (kind) {
    case BehaviorRuleKind::CooldownAfterLoss:
        return {{BehaviorRuleField::Minutes, "Minutes"}};
    case BehaviorRuleKind::CooldownAfterConsecutiveLosses:
        return {{BehaviorRuleField::Losses, "Losses"}, {BehaviorRuleField::Minutes, "Minutes"}};
    case BehaviorRuleKind::RequireReviewAfterLargeLoss:
        return {{BehaviorRuleField::ThresholdR, "Loss ≥ R"}, {BehaviorRuleField::ThresholdAmount, "Loss ≥ $"}};
    case BehaviorRuleKind::DailyMaxTrades:
    case BehaviorRuleKind::SessionMaxTrades:
        return {{BehaviorRuleField::Count, "Max trades"}};
    // These two have no number to enter. The review checkbox of the pause rule is added by the
    // constructor, not listed here.
    case BehaviorRuleKind::PauseAfterRuleBreakingLoss:
    case BehaviorRuleKind::RequireReviewAfterPlaybookMismatchLoss:
        break;
    }
    return {};
}

// Writes a stored value as its input shows it. fieldEdited compares typed text with this same
// form, so a change to the format also changes what counts as an edit.
QString fieldText(const BehaviorRuleView& view, BehaviorRuleField field)
{
    switch (field) {
    case BehaviorRuleField::Minutes:
        return ui::qstr(jsNumber(view.minutes));
    case BehaviorRuleField::Losses:
        return ui::qstr(jsNumber(view.losses));
    case BehaviorRuleField::Count:
        return ui::qstr(jsNumber(view.count));
    case BehaviorRuleField::ThresholdR:
        // A threshold that is not set shows as an empty input, not as 0.
        return view.thresholdR ? ui::qstr(jsNumber(*view.thresholdR)) : QString();
    case BehaviorRuleField::ThresholdAmount:
        return view.thresholdAmount ? ui::qstr(jsNumber(*view.thresholdAmount)) : QString();
    case BehaviorRuleField::RequireReview:
        break;
    }
    return {};
}

} // namespace

BehaviorRulesEditor::BehaviorRulesEditor(SettingsContext& context, QWidget* parent)
    : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("behaviorRulesEditor"));
    QVBoxLayout* inner = nullptr;
    QWidget* frame = settings::block(inner);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    inner->addWidget(settings::caption(QStringLiteral("Active Discipline")));
    intro_ = settings::note({});
    intro_->setObjectName(QStringLiteral("activeDisciplineIntro"));
    inner->addWidget(intro_);

    for (const RuleText& text : kRuleTexts) {
        Card card;
        card.kind = text.kind;
        QFrame* box = ui::makeSurface(QStringLiteral("card"));
        box->setObjectName(QStringLiteral("rule_") + ui::qstr(behaviorRuleKey(text.kind)));
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(16, 12, 16, 12);
        boxLayout->setSpacing(10);
        card.header = new settings::SwitchRow(QString::fromUtf8(text.title), QString::fromUtf8(text.hint));
        boxLayout->addWidget(card.header);
        card.body = new QWidget;
        auto* bodyLayout = new QHBoxLayout(card.body);
        bodyLayout->setContentsMargins(0, 0, 0, 0);
        bodyLayout->setSpacing(12);
        card.mode = new settings::ChoiceRow({{QStringLiteral("warn"), QStringLiteral("Warn")},
                                             {QStringLiteral("block"), QStringLiteral("Block")}});
        // Every card has a Warn and a Block button, so the rule's title is put in front to tell
        // them apart when read aloud.
        card.mode->button(QStringLiteral("warn"))->setAccessibleName(QString::fromUtf8(text.title) + QStringLiteral(": Warn"));
        card.mode->button(QStringLiteral("block"))
            ->setAccessibleName(QString::fromUtf8(text.title) + QStringLiteral(": Block"));
        bodyLayout->addWidget(card.mode, 0, Qt::AlignBottom);
        for (const auto& [field, label] : fieldsOf(text.kind)) {
            auto* input = new ui::TextInput;
            // The rule's key keeps names apart where labels repeat: "Minutes" occurs in both
            // cooldown rules.
            input->setObjectName(ui::qstr(behaviorRuleKey(text.kind)) + QStringLiteral("_") + QString::fromUtf8(label));
            input->setMaximumWidth(120);
            bodyLayout->addWidget(settings::labelled(QString::fromUtf8(label), input));
            card.fields.push_back({field, input});
        }
        // The only card with this checkbox; the code below tests the pointer before using it.
        if (text.kind == BehaviorRuleKind::PauseAfterRuleBreakingLoss) {
            card.requireReview = new QCheckBox(QStringLiteral("Clears when a review is completed"));
            card.requireReview->setObjectName(QStringLiteral("pauseRequireReview"));
            bodyLayout->addWidget(card.requireReview, 0, Qt::AlignBottom);
        }
        bodyLayout->addStretch(1);
        boxLayout->addWidget(card.body);
        inner->addWidget(box);
        // The card is copied, but it holds plain pointers to widgets that belong to the Qt parent
        // chain, so both copies mean the same controls.
        cards_.push_back(card);
    }
    inner->addWidget(settings::note(QStringLiteral("These are your rules - Quellmark only applies what you set here. "
                                                   "Review notes are saved with your journal. Not trading advice."),
                                    QStringLiteral("faint")));

    // The lambdas for the fields keep positions, not references, and look the card up when they
    // run. That holds as long as cards_ is not reordered or shortened after construction.
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        const BehaviorRuleKind kind = cards_[i].kind;
        connect(cards_[i].header, &settings::SwitchRow::toggledByUser, this, [this, kind](bool on) {
            if (journal_) {
                store(withBehaviorRuleEnabled(journal_->account.behaviorRules, kind, on));
            }
        });
        connect(cards_[i].mode, &settings::ChoiceRow::chosen, this, [this, kind](const QString& mode) {
            if (journal_) {
                store(withBehaviorRuleMode(journal_->account.behaviorRules, kind, mode.toStdString()));
            }
        });
        for (std::size_t f = 0; f < cards_[i].fields.size(); ++f) {
            // Fires on Enter and on loss of focus, not on each key, so a half-typed number is not
            // committed. Pressing Enter and then leaving can fire twice; fieldEdited drops the
            // second when the text already matches the stored value.
            connect(cards_[i].fields[f].input, &QLineEdit::editingFinished, this,
                    [this, i, f] { fieldEdited(cards_[i], cards_[i].fields[f]); });
        }
        if (QCheckBox* box = cards_[i].requireReview) {
            // clicked, unlike toggled, is not emitted by setChecked, so filling the card in
            // setJournal does not cause a commit.
            connect(box, &QCheckBox::clicked, this, [this, kind](bool ticked) {
                if (!journal_) {
                    return;
                }
                // The flag travels as text because the function takes every field as text. An
                // empty result stores nothing.
                if (auto next = withBehaviorRuleField(journal_->account.behaviorRules, kind,
                                                      BehaviorRuleField::RequireReview, ticked ? "1" : "0")) {
                    store(*next);
                }
            });
        }
    }
}

void BehaviorRulesEditor::setJournal(const JournalPtr& journal)
{
    // Held from here on, as each later edit starts from the rules of this journal.
    journal_ = journal;
    intro_->setText(ui::qstr(activeDisciplineIntro(journal->account.name)));
    for (Card& card : cards_) {
        const BehaviorRuleView view = behaviorRuleView(journal->account.behaviorRules, card.kind);
        card.header->setOn(view.enabled);
        // The mode and inputs of a rule that is off are hidden but still filled, so they are right
        // when it is switched on.
        card.body->setVisible(view.enabled);
        card.mode->setCurrent(ui::qstr(view.mode));
        for (Field& field : card.fields) {
            // setText does not emit editingFinished, so this cannot come back as an edit. It does
            // replace text still being typed.
            field.input->setText(fieldText(view, field.field));
        }
        if (card.requireReview) {
            card.requireReview->setChecked(view.requireReview);
        }
    }
}

void BehaviorRulesEditor::store(const BehaviorRules& rules)
{
    // Holds the old journal through the commit, so that a new one cannot be given the same address
    // and pass for it in the comparison below.
    const JournalPtr before = journal_;
    // The held journal is const and shared, so the change is made in a full copy. Only the rules
    // of the working account differ.
    Journal next = *journal_;
    next.account.behaviorRules = rules;
    context_.actions.commit(std::move(next));
    // The commit's return value is not used; an unchanged pointer is the sign that setJournal was
    // not called with a new journal meanwhile.
    if (journal_ == before) {
        setJournal(journal_); // not saved: show the rules as they are
    }
}

void BehaviorRulesEditor::fieldEdited(const Card& card, const Field& field)
{
    if (!journal_) {
        return;
    }
    const BehaviorRuleView view = behaviorRuleView(journal_->account.behaviorRules, card.kind);
    const QString typed = field.input->text();
    // Leaving an input untouched should not write a new journal. The comparison is by text: " 30 "
    // equals a stored 30, while "30.0" counts as an edit and goes on to be parsed.
    if (typed.trimmed() == fieldText(view, field.field) && view.enabled) {
        return;
    }
    auto next = withBehaviorRuleField(journal_->account.behaviorRules, card.kind, field.field, typed.toStdString());
    if (!next) {
        // Below the rule's minimum or not a number: the stored value stays.
        field.input->setText(fieldText(view, field.field));
        return;
    }
    store(*next);
}

} // namespace qm
