#pragma once
// The two forms of the trade detail dialog: editing a logged trade and closing an active one.
// Each turns what was typed into the builder's input laid over the stored trade, or names the
// first thing wrong with it.

#include "engine/trade_input.h"
#include "model/records.h"
#include "model/time.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace qm {

// A refusal: the alert's title and message.
struct FormProblem {
    QString title;
    QString message;
};

// Either the input to rebuild the trade from, or the problem to tell the trader.
struct FormResult {
    std::optional<TradeInput> input;
    std::optional<FormProblem> problem;
};

// Text read as a number: empty is 0, anything unreadable NaN.
double formNumber(const QString& text);

class TradeEditForm : public QWidget
{
    Q_OBJECT
public:
    explicit TradeEditForm(QWidget* parent = nullptr);
    // Fills every field from the trade as it stands; `allowedSetups` are the active plan's.
    void fill(const Trade& trade, const std::vector<std::string>& allowedSetups, const std::string& zone,
              Instant now);
    FormResult read(const Trade& stored, const std::string& zone) const;

private:
    bool option_ = false;
    QLineEdit* symbol_;
    QComboBox* direction_;
    QLineEdit* entry_;
    QLineEdit* exit_;
    QLineEdit* stop_;
    QLineEdit* target_;
    QLineEdit* size_;
    QLineEdit* leverage_;
    QLineEdit* openedAt_;
    QLineEdit* closedAt_;
    QComboBox* setup_;
    QComboBox* session_;
    QLineEdit* timeframe_;
    QLineEdit* emotion_;
    QComboBox* confidence_;
    QLineEdit* fees_;
    QWidget* optionFields_;
    QComboBox* optionType_;
    QLineEdit* strike_;
    QLineEdit* expiry_;
    QLineEdit* premium_;
    QLineEdit* contracts_;
    QLineEdit* optionNotes_;
    QPlainTextEdit* notes_;
    QCheckBox* followed_;
};

class TradeCloseForm : public QWidget
{
    Q_OBJECT
public:
    explicit TradeCloseForm(QWidget* parent = nullptr);
    // The close time is taken when the dialog opens; the rest follows the trade as it stands.
    void startClose(const Trade& trade, const std::string& zone, Instant now);
    void follow(const Trade& trade);
    FormResult read(const Trade& stored, const std::string& zone, Instant now) const;

private:
    QLineEdit* exit_;
    QLineEdit* closedAt_;
    QLineEdit* fees_;
    QCheckBox* followed_;
    QPlainTextEdit* notes_;
};

} // namespace qm
