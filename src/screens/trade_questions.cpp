/*
 * Supplies the wording for deleting or closing a trade and checks the figures typed for a quick
 * close. These functions only build dialog options; showing them and changing the trade is left to
 * the caller, who should run quickCloseProblem before closeTradeQuestion, as the question prints
 * whatever price it is given.
 */
#include "screens/trade_questions.h"

#include "model/number_text.h"

#include <cmath>

namespace qm {

ui::ConfirmOptions deleteTradeQuestion()
{
    ui::ConfirmOptions question;
    question.title = QStringLiteral("Delete this trade?");
    question.message =
        QStringLiteral("This permanently removes the trade from your local journal. This cannot be undone.");
    question.confirmLabel = QStringLiteral("Delete Trade");
    question.cancelLabel = QStringLiteral("Cancel");
    question.tone = ui::DialogTone::Destructive;
    return question;
}

ui::ConfirmOptions closeTradeQuestion(const Trade& trade, double exitPrice)
{
    // Any direction other than Short reads as LONG.
    const QString direction =
        trade.direction == Direction::Short ? QStringLiteral("SHORT") : QStringLiteral("LONG");
    ui::ConfirmOptions question;
    question.title = QStringLiteral("Close %1?").arg(QString::fromStdString(trade.symbol));
    question.message =
        QStringLiteral("Close this %1 trade at %2? Uses the same close logic as the trade detail view.")
            .arg(direction, QString::fromStdString(jsNumber(exitPrice)));
    question.confirmLabel = QStringLiteral("Close Trade");
    question.cancelLabel = QStringLiteral("Cancel");
    question.tone = ui::DialogTone::Warning;
    return question;
}

std::optional<ui::AlertOptions> quickCloseProblem(double exitPrice, std::optional<double> fees)
{
    // NaN compares false with everything, so `<= 0` alone would let it through.
    if (!std::isfinite(exitPrice) || exitPrice <= 0) {
        return ui::AlertOptions{QStringLiteral("Exit price required"),
                                QStringLiteral("Enter a valid exit price to close this trade."),
                                ui::DialogTone::Warning};
    }
    // Fees left out are accepted, and so is 0; only a value that is present gets checked.
    if (fees && (!std::isfinite(*fees) || *fees < 0)) {
        return ui::AlertOptions{QStringLiteral("Invalid fees"),
                                QStringLiteral("Fees / commission must be a non-negative number."),
                                ui::DialogTone::Warning};
    }
    return std::nullopt;
}

} // namespace qm
