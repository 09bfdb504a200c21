// The mouse wheel over a field the trader did not pick scrolls the page and changes nothing: every
// drop-down, date and number field of Log Trade and of the trade detail's Edit, each turned in
// both directions. A field with the keyboard focus still takes the wheel.

#include "app/app_root.h"
#include "engine/trade_builder.h"
#include "model/journal_ops.h"
#include "ui/support/test_app.h"
#include "ui/support/trade_fixture.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

using namespace qm;
using namespace qm::test;

namespace {

// What a field holds, as text, whatever its kind.
QString valueOf(QWidget* field)
{
    if (auto* box = qobject_cast<QComboBox*>(field)) {
        return QString::number(box->currentIndex()) + QLatin1Char(':') + box->currentText();
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) {
        return spin->text();
    }
    if (auto* slider = qobject_cast<QSlider*>(field)) {
        return QString::number(slider->value());
    }
    return {};
}

// The visible drop-downs, spin boxes (dates included) and sliders under `parent`.
QList<QWidget*> valueFields(QWidget* parent)
{
    QList<QWidget*> fields;
    for (QWidget* w : parent->findChildren<QWidget*>()) {
        const bool field = qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                           qobject_cast<QSlider*>(w);
        if (field && w->isVisible()) {
            fields << w;
        }
    }
    return fields;
}

// One notch of the wheel over the middle of the widget; negative turns move the page down.
void turnWheel(QWidget* widget, int notches)
{
    const QPoint local = widget->rect().center();
    QWheelEvent wheel(local, widget->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    settle();
}

QScrollBar* pageBar(QWidget* field)
{
    for (QWidget* w = field->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            if (area->verticalScrollBar()->maximum() > 0) {
                return area->verticalScrollBar();
            }
        }
    }
    return nullptr;
}

// Turns the wheel over each field, down then up, and checks that no value changed and that the
// page around it moved instead; `tried` tells how many fields were tried.
void wheelOverEach(QWidget* parent, const QString& where, int& tried)
{
    const QList<QWidget*> fields = valueFields(parent);
    tried = static_cast<int>(fields.size());
    for (QWidget* field : fields) {
        const QString name = where + QLatin1Char('/') + field->objectName();
        QVERIFY2(!field->hasFocus(), qPrintable(name));
        QVERIFY2(field->focusPolicy() != Qt::WheelFocus, qPrintable(name));
        const QString before = valueOf(field);
        QScrollBar* bar = pageBar(field);
        QVERIFY2(bar, qPrintable(name + QStringLiteral(": the page does not scroll")));
        bar->setValue(bar->maximum() / 2);
        const int at = bar->value();
        turnWheel(field, -1);
        QCOMPARE(valueOf(field), before);
        QVERIFY2(bar->value() > at, qPrintable(name + QStringLiteral(": the page did not scroll down")));
        turnWheel(field, 2);
        QCOMPARE(valueOf(field), before);
        QVERIFY2(bar->value() < at, qPrintable(name + QStringLiteral(": the page did not scroll up")));
        QVERIFY2(!field->hasFocus(), qPrintable(name + QStringLiteral(" took the focus")));
    }
}

} // namespace

class WheelGuard : public QObject
{
    Q_OBJECT

private slots:
    void theWheelScrollsLogTradeInsteadOfEditingIt()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        t.root().setScreen(Screen::New);
        settle();
        QWidget* screen = visibleWidget(t.host(), QStringLiteral("logTradeScreen"));
        QVERIFY(screen);
        // Direction, Opened At, Instrument, Position Mode, Option Type at least.
        int tried = 0;
        wheelOverEach(screen, QStringLiteral("Log Trade"), tried);
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY2(tried >= 4, qPrintable(QString::number(tried)));
        QVERIFY(t.root().journal()->trades.empty());
    }

    void theWheelScrollsTheTradeEditInsteadOfEditingIt()
    {
        TestApp t;
        Journal journal = setUpJournal(t.clock.now());
        TradeInput in = userMultiplierFutures(journal.activeAccountId, 90, 110,
                                              t.clock.now() - std::chrono::hours(2));
        in.exitPrice = 105;
        in.closedAt = toIso(t.clock.now() - std::chrono::hours(1));
        journal.trades.insert(journal.trades.begin(),
                              std::make_shared<const Trade>(buildTrade(in, activePlan(journal.plans), {}, {},
                                                                       t.clock.now())));
        t.start({}, journal, true);
        const TradePtr before = t.root().journal()->trades.front();
        t.root().selectTrade(before);
        settle();
        QWidget* host = t.host();
        click(visibleButton(host, QStringLiteral("tradeDetailEdit")));
        QWidget* form = visibleWidget(host, QStringLiteral("tradeEditForm"));
        QVERIFY(form);
        // Direction, Setup, Session, Confidence at least.
        int tried = 0;
        wheelOverEach(form, QStringLiteral("Edit"), tried);
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY2(tried >= 4, qPrintable(QString::number(tried)));

        click(visibleButton(host, QStringLiteral("saveEditedTrade")));
        const Trade& saved = *t.root().journal()->trades.front();
        QCOMPARE(saved.setup, before->setup);
        QCOMPARE(saved.setups, before->setups);
        QVERIFY(saved.direction == before->direction);
        QCOMPARE(saved.session, before->session);
        QCOMPARE(saved.confidenceScore, before->confidenceScore);
    }

    void aFocusedDateFieldStillTakesTheWheel()
    {
        TestApp t;
        t.start({}, setUpJournal(t.clock.now()), true);
        t.root().setScreen(Screen::New);
        settle();
        auto* openedAt = visibleChild<QDateTimeEdit>(t.host(), QStringLiteral("openedAtInput"));
        QVERIFY(openedAt);
        openedAt->setFocus();
        settle();
        QVERIFY(openedAt->hasFocus());
        const QDateTime before = openedAt->dateTime();
        turnWheel(openedAt, 1);
        QVERIFY(openedAt->dateTime() != before);
    }
};

QTEST_MAIN(WheelGuard)
#include "test_wheel_guard.moc"
