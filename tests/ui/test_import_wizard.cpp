// The broker import wizard in the running window: a small export pasted and a file chosen,
// through the four steps to the journal, the notices of bad input, duplicates on a second import,
// the date order a day-first file asks for, and a file of fills grouped into trades.

#include "app/app_root.h"
#include "app/main_window.h"
#include "app/ui/widgets.h"
#include "app/app_frame.h"
#include "screens/import/import_wizard.h"
#include "screens/review/trade_log_screen.h"
#include "ui/support/test_app.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace qm;
using namespace qm::test;

namespace {

// Two trades of a futures platform's export, the second written twice; the third row has no
// exit. Headers as the platform writes them, one with the zone it is in.
const char* const kExport = "Trade ID,Symbol,Side,Qty,Entry Price,Exit Price,Open Time (UTC),Close Time (UTC),P&L\n"
                            "101,ES,Buy,1,5000,5010,2025-03-03 14:30:05,2025-03-03 14:45:10,$500.00\n"
                            "102,NQ,Sell,2,18000,18010,2025-03-03 15:00:00,2025-03-03 15:20:00,$(400.00)\n"
                            "102,NQ,Sell,2,18000,18010,2025-03-03 15:00:00,2025-03-03 15:20:00,$(400.00)\n"
                            "103,ES,Buy,1,5000,,2025-03-03 16:00:00,2025-03-03 16:10:00,\n";

// Fixes the trading time zone, so that export times without a zone of their own convert to a known
// UTC time. For example, 09:30 on 28 January in New York is 14:30 UTC.
Journal newYorkJournal(Instant now)
{
    Journal journal = setUpJournal(now);
    journal.settings.tradingTimezone = "America/New_York";
    return journal;
}

// Opens the wizard as the trader does, with the import button of the trade log. The result can be
// null, so callers check it before they go on.
ImportWizard* openWizard(TestApp& t)
{
    t.root().setScreen(Screen::Trades);
    settle();
    click(visibleButton(t.host(), QStringLiteral("tradeLogImport")));
    // The cast is unchecked: it holds as long as the widget registered for the Trades screen is a
    // TradeLogScreen.
    auto* page = static_cast<TradeLogScreen*>(t.app().window().frame()->screenWidget(Screen::Trades));
    ImportWizard* wizard = page->importWizard();
    if (wizard) {
        settle();
    }
    return wizard;
}

// Reading and grouping may still be going on after a click returns. QTRY_VERIFY keeps the event
// loop running until the wizard is idle or the wait times out, and settle() then lets the widgets
// catch up. Results read without this wait could belong to the step before.
void waitIdle(ImportWizard* wizard)
{
    QTRY_VERIFY(!wizard->busy());
    settle();
}

// Sets the whole text in one change, replacing what was there, so the wizard does not have to read
// it again after each key.
void paste(ImportWizard* wizard, const char* text)
{
    auto* box = visibleChild<QPlainTextEdit>(wizard, QStringLiteral("importPaste"));
    QVERIFY(box);
    box->setPlainText(QString::fromUtf8(text));
    waitIdle(wizard);
}

// A label that is missing or not visible gives an empty string, so a comparison with the expected
// text fails with a message instead of a crash.
QString label(QWidget* parent, const char* name)
{
    auto* l = visibleChild<QLabel>(parent, QString::fromLatin1(name));
    return l ? l->text() : QString();
}

// Unlike label(), this also finds a tile that is not visible, so a value alone does not prove that
// its step is shown. The tests compare step() for that.
QString tileValue(QWidget* parent, const char* name)
{
    auto* tile = parent->findChild<ui::StatTile*>(QString::fromLatin1(name));
    return tile ? tile->value() : QString();
}

// Checks that the button is there and enabled before the click, because a disabled button ignores
// a click and the failure would only show later, somewhere else. The button's name is printed when
// a check fails. Tests that expect a disabled button look it up themselves.
void press(ImportWizard* wizard, const char* name)
{
    QPushButton* button = visibleButton(wizard, QString::fromLatin1(name));
    QVERIFY2(button, name);
    QVERIFY2(button->isEnabled(), name);
    click(button);
    waitIdle(wizard);
}

// Reads a test file unchanged, as the bytes a file choice would deliver. The folder is a string
// literal supplied by the build. A file that cannot be opened gives no bytes, which the wizard
// then treats as an empty file.
Bytes fixtureBytes(const char* name)
{
    QFile file(QStringLiteral(QM_TEST_DATA_DIR "/import/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray data = file.readAll();
    return Bytes(data.begin(), data.end());
}

// import-check on the same file, in a data folder of its own.
QJsonObject importCheck(const char* name, const QStringList& options)
{
    // Must outlive the process that uses it; the folder is deleted when the function returns.
    QTemporaryDir home;
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Home, data and config folders all point into the temporary one, so the command-line run
    // reads and writes nothing that belongs to the user or to the TestApp running beside it.
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    cli.setProcessEnvironment(env);
    // The command-line program is expected in the same folder as this test's executable, so both
    // must be built into one place.
    cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quellmark-cli"),
              QStringList{QStringLiteral("import-check"), QStringLiteral(QM_TEST_DATA_DIR "/import/") +
                                                             QString::fromLatin1(name)} +
                  options);
    // Waits for up to a minute. On a time-out or a non-zero exit code the error output is logged
    // and an empty object returned, so the caller's first comparison fails with the reason already
    // in the log.
    if (!cli.waitForFinished(60000) || cli.exitCode() != 0) {
        qWarning() << cli.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
}

} // namespace

// Takes the wizard through Upload, Type, Map and Preview to Done and compares what it shows with
// what reaches the journal. Each test starts its own TestApp with a New York journal, opens the
// wizard and supplies data either with paste() or through t.desktop.nextChosenFile. press() moves
// between steps and waits until the wizard is idle, so the lines after it can read labels, tiles
// and rows at once. Where a plain click() is used instead, no wait follows. The journal is read
// again after an import, because the import replaces it.
class ImportWizardTest : public QObject
{
    Q_OBJECT

private slots:
    void pastedExportThroughEveryStepIsOneImport()
    {
        TestApp t;
        t.start({}, newYorkJournal(t.clock.now()), true);
        ImportWizard* wizard = openWizard(t);
        QVERIFY(wizard && wizard->isVisible());
        QCOMPARE(wizard->step(), ImportWizard::Step::Upload);
        QVERIFY(label(wizard, "importAccountLine").startsWith(QStringLiteral("Importing into: ")));

        // Continue without data asks for it.
        press(wizard, "importUploadContinue");
        QCOMPARE(wizard->notice(), QStringLiteral("Upload a file or paste trade data first."));

        paste(wizard, kExport);
        // The header line is not counted as a row: the four rows are 101, 102 twice and 103.
        QCOMPARE(label(wizard, "importDetected"),
                 QStringLiteral("Detected 9 columns and 4 rows using comma-delimited parsing."));
        QVERIFY(wizard->notice().isEmpty());
        press(wizard, "importUploadContinue");
        QCOMPARE(wizard->step(), ImportWizard::Step::Type);

        // Type B shows its note on how fills are grouped.
        click(visibleButton(wizard, QStringLiteral("importTypeFills")));
        QVERIFY(visibleChild<QLabel>(wizard, QStringLiteral("importFillsNote")));
        QVERIFY(visibleButton(wizard, QStringLiteral("importTypeContinue"))->isEnabled());
        // Goes back to closed trades, the kind this export holds; fills was chosen only to see its
        // note.
        click(visibleButton(wizard, QStringLiteral("importTypeClosed")));
        press(wizard, "importTypeContinue");
        QCOMPARE(wizard->step(), ImportWizard::Step::Map);

        // The automatic mapping with its samples; the zone in the header does not hide the column.
        auto* open = visibleChild<QComboBox>(wizard, QStringLiteral("importMap_openTime"));
        QCOMPARE(open->currentText(), QStringLiteral("Open Time (UTC)"));
        QCOMPARE(label(wizard, "importSample_pnl"), QStringLiteral("$500.00"));
        QCOMPARE(visibleChild<QComboBox>(wizard, QStringLiteral("importMap_brokerId"))->currentText(),
                 QStringLiteral("Trade ID"));

        // Unmapping a required field is refused with the list of what is missing.
        auto* exit = visibleChild<QComboBox>(wizard, QStringLiteral("importMap_exit"));
        // Remembered so that the automatic choice can be put back after the refusal.
        const int exitIndex = exit->currentIndex();
        exit->setCurrentIndex(0);
        // Setting the index from code does not send activated(), which Qt keeps for a choice made
        // by the user. The test sends it by hand so that the wizard takes up the change. Entry 0
        // stands for a column that is not mapped.
        emit exit->activated(0);
        press(wizard, "importPreview");
        QCOMPARE(wizard->notice(), QStringLiteral("Map all required fields before continuing: Exit Price."));
        exit->setCurrentIndex(exitIndex);
        emit exit->activated(exitIndex);

        press(wizard, "importPreview");
        QCOMPARE(wizard->step(), ImportWizard::Step::Preview);
        // Of the four rows, 101 and the first 102 are valid, the second 102 repeats a trade of the
        // same file, and 103 has no exit price: 2 + 1 + 1.
        QCOMPARE(tileValue(wizard, "importTileWillImport"), QStringLiteral("2"));
        QCOMPARE(tileValue(wizard, "importTileDuplicates"), QStringLiteral("1"));
        QCOMPARE(tileValue(wizard, "importTileErrors"), QStringLiteral("1"));
        QCOMPARE(label(wizard, "importShowing"),
                 QStringLiteral("Showing the first 4 of 4 rows. Rows with errors or duplicates are skipped "
                                "automatically."));
        auto* table = visibleChild<QTableWidget>(wizard, QStringLiteral("importPreviewTable"));
        QCOMPARE(table->rowCount(), 4);
        // Rows keep the order of the file, counted from 0, so row 2 is the repeated 102 and row 3
        // is 103. Column 9 holds the status and column 10 the reason.
        QCOMPARE(table->item(2, 9)->text(), QStringLiteral("Duplicate"));
        QCOMPARE(table->item(3, 9)->text(), QStringLiteral("Error"));
        // Only the first 19 characters, the length of this sentence, are compared, as more text
        // may follow it.
        QCOMPARE(table->item(3, 10)->text().left(19), QStringLiteral("Missing exit price."));
        QVERIFY(table->item(1, 8)->text().contains(QStringLiteral("400")));

        // The backup download is offered before the import.
        press(wizard, "importDownloadBackup");
        // The test desktop collects the files handed to it, so one entry means that the backup was
        // delivered once.
        QCOMPARE(t.desktop.delivered.size(), std::size_t{1});

        // Counted just before the import, so the later checks hold however many trades the journal
        // began with.
        const std::size_t before = t.root().journal()->trades.size();
        press(wizard, "importValid");
        QCOMPARE(wizard->step(), ImportWizard::Step::Done);
        QCOMPARE(tileValue(wizard, "importTileImported"), QStringLiteral("2"));
        QCOMPARE(label(wizard, "importDoneLine"), QStringLiteral("Valid trades were added to your local journal."));
        const auto& trades = t.root().journal()->trades;
        QCOMPARE(trades.size(), before + 2);
        // Newest import first; the broker's P&L kept, the loss in parentheses negative, the UTC
        // header read as UTC.
        QCOMPARE(trades[0]->symbol, std::string("NQ"));
        QCOMPARE(*trades[0]->pnl, -400.0);
        // The header names UTC, so 14:30:05 is kept as it is. Read in the journal's New York zone
        // it would have become 19:30:05.
        QCOMPARE(trades[1]->openedAt, std::string("2025-03-03T14:30:05.000Z"));
        QCOMPARE(*trades[1]->pnl, 500.0);

        // The same export again: every valid row is a duplicate now, nothing to import.
        press(wizard, "importMore");
        QCOMPARE(wizard->step(), ImportWizard::Step::Upload);
        paste(wizard, kExport);
        press(wizard, "importUploadContinue");
        click(visibleButton(wizard, QStringLiteral("importTypeClosed")));
        press(wizard, "importTypeContinue");
        press(wizard, "importPreview");
        QCOMPARE(tileValue(wizard, "importTileWillImport"), QStringLiteral("0"));
        // Row 101 and both rows of 102 now match trades in the journal. Row 103 still lacks its
        // exit price and stays an error, so it is not counted here.
        QCOMPARE(tileValue(wizard, "importTileDuplicates"), QStringLiteral("3"));
        // Looked up directly, because press() would fail on a disabled button.
        QVERIFY(!visibleButton(wizard, QStringLiteral("importValid"))->isEnabled());

        click(visibleButton(wizard, QStringLiteral("importClose")));
        QVERIFY(!wizard->isVisible());
        QCOMPARE(t.root().journal()->trades.size(), before + 2);
    }

    void fileNoticesAndDayFirstDates()
    {
        TestApp t;
        t.start({}, newYorkJournal(t.clock.now()), true);
        ImportWizard* wizard = openWizard(t);
        QVERIFY(wizard);

        // An empty file, then a header without rows.
        t.desktop.nextChosenFile = ChosenFile{"empty.csv", {}};
        // The chosen file comes from t.desktop.nextChosenFile, so it must be set before the button
        // is pressed.
        press(wizard, "importChooseFile");
        QCOMPARE(wizard->notice(), QStringLiteral("This file appears to be empty."));
        const std::string headerOnly = "Symbol,Side\n";
        t.desktop.nextChosenFile = ChosenFile{"header.csv", Bytes(headerOnly.begin(), headerOnly.end())};
        press(wizard, "importChooseFile");
        QVERIFY(wizard->notice().startsWith(QStringLiteral("Could not find a header row")));

        // A day-first file: the order is chosen from its dates.
        const std::string dayFirst = "Symbol;Side;Qty;Entry;Exit;Open Time;Close Time\n"
                                     "DAX;Buy;1;18000;18010;28/01/2025 09:30;28/01/2025 10:00\n"
                                     "DAX;Sell;1;18010;18000;03/02/2025 09:30;03/02/2025 10:00\n";
        // 28/01 can only be read day first, while 03/02 could be either. The first date therefore
        // settles the order for the whole file.
        t.desktop.nextChosenFile = ChosenFile{"statement.csv", Bytes(dayFirst.begin(), dayFirst.end())};
        press(wizard, "importChooseFile");
        waitIdle(wizard);
        // The notice left by the file before is cleared once a file can be read.
        QVERIFY(wizard->notice().isEmpty());
        QCOMPARE(label(wizard, "importLoaded"), QStringLiteral("Loaded: statement.csv"));

        // An Excel file is refused and the text read before stays.
        t.desktop.nextChosenFile = ChosenFile{"trades.xlsx", Bytes{'P', 'K'}};
        // The two bytes are how a zip container, and so an .xlsx file, begins.
        press(wizard, "importChooseFile");
        QVERIFY(wizard->notice().startsWith(QStringLiteral("Excel files aren't supported yet.")));
        QCOMPARE(label(wizard, "importDetected"),
                 QStringLiteral("Detected 7 columns and 2 rows using semicolon-delimited parsing."));

        press(wizard, "importUploadContinue");
        click(visibleButton(wizard, QStringLiteral("importTypeClosed")));
        press(wizard, "importTypeContinue");
        // Entry 1 is day first and entry 0 month first.
        QCOMPARE(visibleChild<QComboBox>(wizard, QStringLiteral("importDateOrder"))->currentIndex(), 1);
        press(wizard, "importPreview");
        QCOMPARE(tileValue(wizard, "importTileErrors"), QStringLiteral("0"));
        // The file names no zone, so 09:30 is taken as New York time, which is five hours behind
        // UTC in January.
        QCOMPARE(wizard->rows().front().openIso, std::optional<std::string>("2025-01-28T14:30:00.000Z"));

        // Read month first instead, the rows with a day above 12 are refused and the map step says why.
        press(wizard, "importBackToMapping");
        auto* order = visibleChild<QComboBox>(wizard, QStringLiteral("importDateOrder"));
        // Here the change of index is enough; no activated() has to be sent, unlike for the column
        // boxes.
        order->setCurrentIndex(0);
        settle();
        QVERIFY(label(wizard, "importDateNote").contains(QStringLiteral("day first")));
        press(wizard, "importPreview");
        // 28/01 has no month 28 and is refused. 03/02 still reads as 2 March, so that row is
        // accepted with another date: one error, not two.
        QCOMPARE(tileValue(wizard, "importTileErrors"), QStringLiteral("1"));
    }

    void fillsAreGroupedIntoTrades()
    {
        TestApp t;
        t.start({}, newYorkJournal(t.clock.now()), true);
        ImportWizard* wizard = openWizard(t);
        QVERIFY(wizard);
        // Two buys closed by one sell, a cancelled order, and a sell that nothing closes. Together
        // they cover averaging, skipping and a position left open.
        paste(wizard, "Account,Symbol,Side,Qty,Price,Time,Commission,Order ID,Status\n"
                      "A1,ESH5,Buy,1,5000,03/03/2025 09:30:00,2.10,o1,Filled\n"
                      "A1,ESH5,Buy,1,5004,03/03/2025 09:31:00,2.10,o2,Filled\n"
                      "A1,ESH5,Sell,2,5010,03/03/2025 09:40:00,4.20,o3,Filled\n"
                      "A1,ESH5,Buy,3,5001,03/03/2025 09:41:00,0,o4,Cancelled\n"
                      "A1,NQH5,Sell,1,20000,03/03/2025 10:00:00,2.10,o5,Filled\n");
        press(wizard, "importUploadContinue");
        click(visibleButton(wizard, QStringLiteral("importTypeFills")));
        press(wizard, "importTypeContinue");
        QCOMPARE(wizard->step(), ImportWizard::Step::Map);
        QCOMPARE(visibleChild<QComboBox>(wizard, QStringLiteral("importMap_entry"))->currentText(),
                 QStringLiteral("Price"));
        // Fills have a single price, mapped as the entry. There is no exit column to map, because
        // the exit comes from the grouping.
        QVERIFY(!visibleChild<QComboBox>(wizard, QStringLiteral("importMap_exit")));
        press(wizard, "importPreview");
        QCOMPARE(wizard->step(), ImportWizard::Step::Preview);
        QCOMPARE(tileValue(wizard, "importTileWillImport"), QStringLiteral("1"));
        // Five rows less the cancelled one are 4 fills. The three ESH5 fills return to zero and
        // make the trade; the NQH5 sell is counted as a fill but its position stays open, so it is
        // left out.
        QCOMPARE(label(wizard, "importFillsLine"),
                 QStringLiteral("4 fills grouped into 1 trade. 1 row skipped (cancelled, unfilled or not trades). "
                                "1 position still open at the end of the file is not imported."));
        auto* table = visibleChild<QTableWidget>(wizard, QStringLiteral("importPreviewTable"));
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("1 (3 fills)"));
        press(wizard, "importValid");
        const TradePtr trade = t.root().journal()->trades.front();
        QCOMPARE(trade->symbol, std::string("ESH5"));
        // The average of the two buys: (5000 + 5004) / 2 = 5002. The single sell of 2 gives the
        // exit of 5010 and the size of 2.
        QCOMPARE(trade->entryPrice, 5002.0);
        QCOMPARE(*trade->exitPrice, 5010.0);
        QCOMPARE(trade->positionInput, 2.0);
        QVERIFY(trade->instrumentProfile == InstrumentProfile::Futures);
    }

    // A platform's orders export is recognised when chosen: the kind, mapping and dates are filled
    // in, the fills grouped; import-check reads the same trades from the same file.
    void recognisedFillsExportAgreesWithImportCheck()
    {
        TestApp t;
        t.start({}, newYorkJournal(t.clock.now()), true);
        ImportWizard* wizard = openWizard(t);
        QVERIFY(wizard);
        // The name given here differs from that of the test file, so the wizard sees Orders.csv
        // with the fixture's contents.
        t.desktop.nextChosenFile = ChosenFile{"Orders.csv", fixtureBytes("tradovate_orders.csv")};
        press(wizard, "importChooseFile");
        waitIdle(wizard);
        QVERIFY(wizard->preset());
        QVERIFY(label(wizard, "importPresetLine").startsWith(QStringLiteral("Recognised: Tradovate")));
        press(wizard, "importUploadContinue");
        // The recognised layout has already chosen fills, so the test goes on without clicking a
        // type.
        QVERIFY(visibleButton(wizard, QStringLiteral("importTypeFills"))->isChecked());
        press(wizard, "importTypeContinue");
        QCOMPARE(visibleChild<QComboBox>(wizard, QStringLiteral("importPresetChoice"))->currentText(),
                 QStringLiteral("Tradovate \u2014 Orders (fills)"));
        QCOMPARE(visibleChild<QComboBox>(wizard, QStringLiteral("importMap_symbol"))->currentText(),
                 QStringLiteral("Contract"));
        press(wizard, "importPreview");
        QCOMPARE(wizard->step(), ImportWizard::Step::Preview);
        QCOMPARE(label(wizard, "importFillsLine"),
                 QStringLiteral("4 fills grouped into 1 trade. 1 row skipped (cancelled, unfilled or not trades). "
                                "1 position still open at the end of the file is not imported."));

        // The time zone passed here is the journal's own, so both readers turn the file's local
        // times into the same UTC times.
        const QJsonObject cli = importCheck("tradovate_orders.csv", {QStringLiteral("--source-tz"),
                                                                     QStringLiteral("America/New_York")});
        QCOMPARE(cli.value(QStringLiteral("preset")).toString(), QStringLiteral("tradovate-orders"));
        const QJsonArray cliRows = cli.value(QStringLiteral("rows")).toArray();
        const std::vector<ImportRow>& rows = wizard->rows();
        // Compared before the loop, which uses one index for both lists. A difference ends the
        // test here.
        QCOMPARE(static_cast<std::size_t>(cliRows.size()), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const QJsonObject r = cliRows.at(static_cast<qsizetype>(i)).toObject();
            QCOMPARE(r.value(QStringLiteral("symbol")).toString().toStdString(), rows[i].symbol);
            // A number missing in the wizard reads as -1 and one missing in the JSON as 0, so two
            // absent values do not pass as equal.
            QCOMPARE(r.value(QStringLiteral("entry")).toDouble(), rows[i].entry.value_or(-1));
            QCOMPARE(r.value(QStringLiteral("exit")).toDouble(), rows[i].exit.value_or(-1));
            QCOMPARE(r.value(QStringLiteral("quantity")).toDouble(), rows[i].quantity.value_or(-1));
            QCOMPARE(r.value(QStringLiteral("openIso")).toString().toStdString(), rows[i].openIso.value_or(""));
            QCOMPARE(r.value(QStringLiteral("closeIso")).toString().toStdString(), rows[i].closeIso.value_or(""));
            QCOMPARE(r.value(QStringLiteral("pnl")).toDouble(), rows[i].pnl.value_or(-1));
            QCOMPARE(r.value(QStringLiteral("fills")).toArray().size(), 3);
        }

        press(wizard, "importValid");
        const TradePtr trade = t.root().journal()->trades.front();
        QCOMPARE(trade->symbol, std::string("ESH5"));
        QCOMPARE(trade->entryPrice, 6050.25);
        QCOMPARE(*trade->exitPrice, 6057.5);
        // A point of ES is 50: the contract month is priced as its root.
        QCOMPARE(*trade->pnl, 725.0);
    }

    // A layout chosen by hand on the map step reads the file past its title lines.
    void presetChosenOnTheMapStep()
    {
        TestApp t;
        t.start({}, newYorkJournal(t.clock.now()), true);
        ImportWizard* wizard = openWizard(t);
        QVERIFY(wizard);
        t.desktop.nextChosenFile = ChosenFile{"report.csv", fixtureBytes("metatrader5_history.csv")};
        press(wizard, "importChooseFile");
        waitIdle(wizard);
        press(wizard, "importUploadContinue");
        // The test accepts the type already chosen and goes straight on to the map step.
        press(wizard, "importTypeContinue");
        auto* choice = visibleChild<QComboBox>(wizard, QStringLiteral("importPresetChoice"));
        QVERIFY(choice);
        // None: the first line is taken for the header and nothing maps.
        choice->setCurrentIndex(0);
        emit choice->activated(0);
        // Changing the layout makes the wizard read the file again, so the mapping can only be
        // checked once it is idle.
        waitIdle(wizard);
        QVERIFY(!wizard->preset());
        QCOMPARE(visibleChild<QComboBox>(wizard, QStringLiteral("importMap_symbol"))->currentIndex(), 0);
        // Searched by the stored id and not by the visible text. findData() gives -1 for an
        // unknown id and entry 0 is no layout, so only a result above 0 is a real one.
        const int mt5 = choice->findData(QStringLiteral("metatrader5-positions"));
        QVERIFY(mt5 > 0);
        choice->setCurrentIndex(mt5);
        emit choice->activated(mt5);
        waitIdle(wizard);
        QVERIFY(wizard->preset());
        // Entry 0 is unmapped, so entry 9 is the ninth column of the file.
        QCOMPARE(visibleChild<QComboBox>(wizard, QStringLiteral("importMap_closeTime"))->currentIndex(), 9);
        press(wizard, "importPreview");
        QCOMPARE(tileValue(wizard, "importTileWillImport"), QStringLiteral("2"));
        // The layout alone does not complete a row; each one also gets an instrument profile, and
        // the first row is expected to be a metal.
        QVERIFY(wizard->rows().front().instrumentProfile == InstrumentProfile::Metal);
    }
};

QTEST_MAIN(ImportWizardTest)
#include "test_import_wizard.moc"
