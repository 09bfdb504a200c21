/*
 * Declares a form section that is drawn from outside: its owner hands the values, figures, props
 * and current time to render, and hears the section's own requests through three signals. The
 * values are not a member here; the section gets a FormEdit at construction as its way to change
 * them. The input accessors let the owner move the focus to a field and watch its key presses.
 */
#pragma once
// The "Reason / Review" section of the Log Trade form: setup chips, fees, the options details,
// the playbook of the primary setup with its setup checklist, the notes, the plan-followed box and
// the screenshot attachment.

#include "app/screen_api/screen_props.h"
#include "engine/log_trade_figures.h"
#include "engine/log_trade_values.h"

#include <QFrame>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace qm {

// Applies a change to the form's values and redraws the form.
using FormEdit = std::function<void(const std::function<void(LogTradeValues&)>&)>;

class LogTradeReview : public QFrame
{
    Q_OBJECT
public:
    // In LogTradeScreen the callback redraws the whole form, so calling it comes back into this
    // section's render before the call returns.
    LogTradeReview(FormEdit edit, QWidget* parent = nullptr);

    void render(const LogTradeValues& values, const LogTradeFigures& figures, const LogTradeProps& props,
                Instant now);
    void setScreenshotExpanded(bool expanded);

    QLineEdit* feesInput() const { return fees_; }
    QPlainTextEdit* notesInput() const { return notes_; }
    QCheckBox* followedPlanBox() const { return followedPlan_; }
    QPushButton* attachButton() const { return attach_; }
    // The order matters: LogTradeScreen picks an element by the distance of a FormField from
    // OptionStrike, so the list has to follow that enum, with the strike first.
    QList<QLineEdit*> optionNumberInputs() const;
    QComboBox* optionTypeInput() const { return optionType_; }
    QLineEdit* optionExpiryInput() const { return optionExpiry_; }
    QLineEdit* optionNotesInput() const { return optionNotes_; }

signals:
    void chooseScreenshot();
    void screenshotSectionToggled();
    void createPlaybook();

private:
    void renderChips(const LogTradeValues& values, const LogTradeProps& props);
    void renderPlaybook(const LogTradeValues& values, const LogTradeFigures& figures);

    FormEdit edit_;
    QHBoxLayout* chips_;
    std::vector<std::string> shownChips_;
    std::vector<std::string> shownSelection_;
    bool chipsRendered_ = false;
    QLabel* noSetups_;
    QLabel* chipHint_;
    QLineEdit* fees_;
    QLabel* feesHint_;
    QFrame* options_;
    QComboBox* optionType_;
    QLineEdit* optionStrike_;
    QLineEdit* optionExpiry_;
    QLineEdit* optionPremium_;
    QLineEdit* optionContracts_;
    QLineEdit* optionNotes_;
    QLabel* expiryLine_;
    QFrame* playbookBox_;
    QVBoxLayout* playbookLayout_;
    std::optional<Playbook> shownPlaybook_;
    bool playbookRendered_ = false;
    std::vector<QCheckBox*> setupTicks_;
    QWidget* noPlaybook_;
    QLabel* fitBadge_ = nullptr;
    QLabel* fitWarnings_ = nullptr;
    QPlainTextEdit* notes_;
    QCheckBox* followedPlan_;
    QPushButton* screenshotToggle_;
    QWidget* screenshotBody_;
    QPushButton* attach_;
    QWidget* attached_;
    QLabel* attachedName_;
    QLabel* preview_;
    std::string shownImage_;
};

} // namespace qm
