#pragma once
// The panel beside the Log Trade form: the trade summary as typed, the trade templates (apply,
// delete, save the current context), Duplicate Previous Trade, "Log another after saving" and the
// submit button.

#include "app/screen_api/screen_props.h"
#include "engine/log_trade_figures.h"
#include "engine/log_trade_values.h"

#include <QFrame>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qm {
namespace ui {
class LabelValueRow;
}

class LogTradeSummary : public QFrame
{
    Q_OBJECT
public:
    explicit LogTradeSummary(QWidget* parent = nullptr);

    void render(const LogTradeValues& values, const LogTradeFigures& figures, const LogTradeProps& props);

    QCheckBox* logAnotherBox() const { return logAnother_; }
    QLineEdit* templateNameInput() const { return templateName_; }
    QPushButton* submitButton() const { return submit_; }
    // A field the form refused to hand on, and why (empty to clear).
    void setProblem(const QString& text);

signals:
    void applyTemplate(const std::string& templateId);
    void deleteTemplate(const std::string& templateId);
    void saveTemplate(const QString& name);
    void duplicatePrevious();
    void submit();

private:
    void renderTemplates(const LogTradeProps& props);

    ui::LabelValueRow* symbol_;
    ui::LabelValueRow* direction_;
    ui::LabelValueRow* entry_;
    ui::LabelValueRow* stop_;
    ui::LabelValueRow* target_;
    ui::LabelValueRow* size_;
    ui::LabelValueRow* setup_;
    ui::LabelValueRow* status_;
    QLabel* plannedRisk_;
    QLabel* plannedRiskPct_;
    QLabel* plannedRR_;
    ui::LabelValueRow* equity_;
    ui::LabelValueRow* maxRisk_;
    ui::LabelValueRow* dailyCap_;
    QVBoxLayout* templateList_;
    std::vector<TradeTemplate> shownTemplates_;
    bool templatesRendered_ = false;
    QLineEdit* templateName_;
    QPushButton* saveTemplate_;
    QLabel* emptyHint_;
    QPushButton* duplicate_;
    QCheckBox* logAnother_;
    QPushButton* submit_;
    QLabel* problem_;
};

} // namespace qm
