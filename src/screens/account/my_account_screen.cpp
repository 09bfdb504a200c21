/*
 * Connects the account list, the prop tracking panel, the editor and the new-account dialog to one
 * journal. Props come in and render passes the derived rows and figures to the panels; most
 * actions come back as callbacks that build a changed journal and pass it to commit. Trade lists
 * and figures per account are kept between renders, so a change to one account does not mean
 * reading the trades of the others again. Restarting a challenge spans two steps, with
 * replacedChallenge_ carrying the old account's id from the confirmation to the creation of its
 * replacement.
 */
#include "screens/account/my_account_screen.h"

#include "app/formatting.h"
#include "app/ui/dialogs.h"
#include "app/ui/toasts.h"
#include "app/ui/widgets.h"
#include "engine/report_export.h"
#include "engine/report_paper.h"
#include "model/journal_ops.h"
#include "screens/account/account_editor.h"
#include "screens/account/account_list_panel.h"
#include "screens/account/new_account_dialog.h"
#include "screens/account/prop_tracking_panel.h"
#include "shell/desktop_services.h"
#include "shell/report_pdf.h"

#include <QVBoxLayout>

namespace qm {

namespace {

constexpr std::string_view kPdfMediaType = "application/pdf";

} // namespace

// The callbacks read props_ and dialog_ when they run, not when they are made, so the dialog can
// be built last. Several of them dereference props_.journal directly and therefore need setProps
// to have supplied a journal first.
MyAccountScreen::MyAccountScreen(MyAccountActions actions, ScreenServices services, QWidget* host,
                                 QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), services_(services)
{
    setObjectName(QStringLiteral("myAccountScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(
        new ui::PageHeader(QStringLiteral("My Account"), QStringLiteral("Account balance and risk rules."),
                           QStringLiteral("Quellmark uses this to calculate balance, daily loss buffer, "
                                          "drawdown distance, and safe-to-trade status.")));

    // Whether archived accounts are listed is a state of this screen, not of the journal, so the
    // toggle renders again without saving.
    list_ = new AccountListPanel({[this] {
                                      showArchived_ = !showArchived_;
                                      render();
                                  },
                                  [this] {
                                      // A blank new account replaces nothing. Without this reset,
                                      // an id left from a restart would be handed to
                                      // withNewAccount as the challenge to replace.
                                      replacedChallenge_.reset();
                                      dialog_->openBlank(ui::qstr(props_.journal->account.currency));
                                  },
                                  [this](const std::string& id) { setActive(id); },
                                  [this](const std::string& id, bool a) { archive(id, a); },
                                  [this](const std::string& id, bool pdf) { report(id, pdf); }});
    layout->addWidget(list_);

    prop_ = new PropTrackingPanel({[this](const QString& date) { setChallengeStart(date); },
                                   [this] { archiveAndRestart(); },
                                   [this](bool pdf) { exportPropSummary(pdf); }});
    layout->addWidget(prop_);

    // The editor hands over a whole account, which takes the place of the working one in a copy of
    // the journal. The result of the save goes back to the editor.
    editor_ = new AccountEditor([this](Account account) {
        Journal next = *props_.journal;
        next.account = std::move(account);
        return commit(std::move(next));
    });
    layout->addWidget(editor_);
    layout->addStretch(1);

    dialog_ = new NewAccountDialog(host, {[this](const NewAccountValues& v) { return createAccount(v); },
                                          // Cancelling forgets the challenge to replace: nothing is archived.
                                          [this] { replacedChallenge_.reset(); }});
}

void MyAccountScreen::setProps(const JournalProps& props)
{
    // tradesFrom_ still refers to the journal rendered last, which lets render find out which
    // trades differ.
    props_ = props;
    render();
}

bool MyAccountScreen::sameTradesAsBefore(const Journal& j) const
{
    if (!tradesFrom_) {
        return false;
    }
    // Unchanged trades are the same records: comparing the pointers reads no trade.
    const std::vector<TradePtr>& before = tradesFrom_->trades;
    // The same vector needs no comparison; otherwise the pointers are compared in order. This
    // relies on an edited trade being a new record: one changed in place would pass as unchanged
    // and leave old figures on show.
    return &before == &j.trades || before == j.trades;
}

MyAccountScreen::AccountFigures& MyAccountScreen::figuresOf(const std::string& accountId)
{
    // Works out the closed P&L on first request and keeps it. The prop summary and rule events
    // stay empty until render needs them for a prop account, and render stores them through the
    // returned reference. The lists must be up to date before this is called, since the sum is
    // taken from them.
    auto it = figures_.find(accountId);
    if (it == figures_.end()) {
        AccountFigures f;
        f.closedPnl = closedPnlSum(tradeLists_.of(accountId));
        it = figures_.emplace(accountId, std::move(f)).first;
    }
    return it->second;
}

void MyAccountScreen::render()
{
    // Without a journal the panels keep what they last showed.
    if (!props_.journal) {
        return;
    }
    const Journal& j = *props_.journal;
    // The first render builds every list; later ones update the lists from the difference between
    // two journals.
    if (!tradesFrom_) {
        tradeLists_ = accountTradeLists(j);
        figures_.clear();
    } else if (!sameTradesAsBefore(j)) {
        // Only the lists of the accounts whose trades the commit touched change, and only their
        // figures are worked out again.
        for (const std::string& owner : updateAccountTradeLists(tradeLists_, *tradesFrom_, j)) {
            figures_.erase(owner);
        }
    }
    // Has to follow the update above, which compares the new journal with the one stored here.
    tradesFrom_ = props_.journal;
    list_->setRows(accountRows(j, showArchived_, tradeLists_), archivedAccountCount(j), showArchived_);

    const std::string active = activeAccountId(j);
    AccountFigures& figures = figuresOf(active);
    const std::vector<TradePtr>& trades = tradeLists_.of(active);
    const Account& account = j.account;
    const bool prop = isPropAccount(account.accountType);
    prop_->setVisible(prop);
    if (prop) {
        // The tracking result depends on the current time, so it is worked out on each render,
        // while the trade summary and the events are kept.
        const Instant now = services_.clock.now();
        if (!figures.prop) {
            figures.prop = summarizePropTrades(trades);
        }
        // The events depend on the account's limits, not on its name: kept while only the name or
        // the broker changed.
        Account limits = account;
        // Borrowing the reviewed name and broker takes both out of the comparison. After a rename
        // from "A" to "B", limits carries "A" again and equals reviewedFor, so the events stay; a
        // new starting balance makes the two differ and brings a new review.
        limits.name = figures.reviewedFor.name;
        limits.broker = figures.reviewedFor.broker;
        // Changed trades need no test of their own: their account's figures were erased above, so
        // events is empty.
        if (!figures.events || !(limits == figures.reviewedFor)) {
            // The prop rule review reads the trades that have an exit price, as the prop summary does.
            std::vector<TradePtr> closed;
            for (const TradePtr& t : trades) {
                if (t->exitPrice) {
                    closed.push_back(t);
                }
            }
            figures.events = reviewPropRules(account, closed);
        }
        // Updated even when the events were kept, so it holds the account as last shown.
        figures.reviewedFor = account;
        prop_->showAccount(account, trackPropAccount(account, *figures.prop, now), *figures.events);
    }
    editor_->showAccount(account, figures.closedPnl);
}

bool MyAccountScreen::commit(Journal next)
{
    // props_ is not touched here, so after a failed save render puts back the journal the screen
    // already had, discarding what was typed. After a successful save this method does not render.
    const bool ok = actions_.commit(std::move(next));
    if (!ok) {
        render(); // back to what is stored
    }
    return ok;
}

void MyAccountScreen::setActive(const std::string& id)
{
    // The name is looked up before the switch, which may bring in another journal. Listed accounts
    // without an id are passed over.
    std::string name;
    for (const Account& listed : props_.journal->accounts) {
        if (listed.id && *listed.id == id) {
            name = listed.name;
        }
    }
    if (actions_.switchAccount(id)) {
        services_.toasts.success(ui::qstr(switchedAccountToast(name)));
    }
}

void MyAccountScreen::archive(const std::string& id, bool archive)
{
    const Journal& j = *props_.journal;
    // Refusals apply to archiving alone; unarchiving goes straight to the commit. The active
    // account has to be switched away from first, and the other refusal asks for another account
    // to exist.
    if (archive) {
        if (const auto refusal = archiveRefusal(j, id)) {
            if (*refusal == ArchiveRefusal::ActiveAccount) {
                services_.dialogs.alert(
                    {QStringLiteral("Switch accounts first"),
                     QStringLiteral("Set another account active before archiving this one. "
                                    "Archived accounts keep all their trades and stay in backups."),
                     ui::DialogTone::Warning});
            } else {
                services_.dialogs.alert(
                    {QStringLiteral("Create another account first"),
                     QStringLiteral("At least one active account is required. Create or "
                                    "unarchive another account before archiving this one."),
                     ui::DialogTone::Warning});
            }
            return;
        }
    }
    commit(withAccountArchived(j, id, archive, services_.clock.now()));
}

namespace {

// Offers the report as the save dialog's file, or its PDF form; true when saved.
bool deliverReport(DesktopServices& desktop, const ReportFile& file, bool pdf)
{
    // HTML goes out as it was built, while the PDF is rendered from that same HTML, so both forms
    // hold the same report.
    if (!pdf) {
        return desktop.deliverFile(file.fileName, file.html, std::string(kReportMediaType)).ok();
    }
    const ReportPdf paper = renderReportPdf(file.html, PaperSize::A4);
    // The view points into paper's bytes, so paper must live until deliverFile returns.
    return desktop
        .deliverFile(pdfFileName(file.fileName),
                     std::string_view(paper.bytes.constData(), static_cast<std::size_t>(paper.bytes.size())),
                     std::string(kPdfMediaType))
        .ok();
}

} // namespace

void MyAccountScreen::report(const std::string& id, bool pdf)
{
    // Works for any listed account, active or not, and leaves the journal as it is. The toast
    // appears only once the file has been saved.
    ReportRequest request;
    request.kind = ReportKind::AccountReport;
    request.accountId = id;
    const ReportFile file = buildReport(*props_.journal, request, services_.clock.now());
    if (deliverReport(services_.desktop, file, pdf)) {
        services_.toasts.success(ui::qstr(file.toast));
    }
}

void MyAccountScreen::exportPropSummary(bool pdf)
{
    ReportRequest request;
    request.kind = ReportKind::PropSummary;
    // The tracking panel shows the active account, so its summary is exported for that one.
    request.accountId = activeAccountId(*props_.journal);
    const ReportFile file = buildReport(*props_.journal, request, services_.clock.now());
    if (deliverReport(services_.desktop, file, pdf)) {
        services_.toasts.success(ui::qstr(file.toast));
    }
}

void MyAccountScreen::setChallengeStart(const QString& date)
{
    Journal next = *props_.journal;
    // An empty date clears the start. If none was set there is nothing to change, and returning
    // here avoids a needless save.
    if (date.isEmpty()) {
        if (!next.account.challengeStartedAt) {
            return;
        }
        next.account.challengeStartedAt.reset();
    } else {
        // A date that yields no start, or the start already stored, is ignored without a save or a
        // message.
        const auto start = challengeStartForDate(date.toStdString());
        if (!start || next.account.challengeStartedAt == start) {
            return;
        }
        next.account.challengeStartedAt = *start;
    }
    next.account = normalisedForSave(std::move(next.account));
    commit(std::move(next));
}

void MyAccountScreen::archiveAndRestart()
{
    // Nothing is archived in this method. It asks, saves a backup, remembers the challenge and
    // opens the dialog; the journal changes when createAccount commits.
    ui::ConfirmOptions question;
    question.title = QStringLiteral("Archive & start a new challenge?");
    question.message =
        QStringLiteral("You'll create the replacement account first; this challenge account is then archived "
                       "automatically. All "
                       "of its trades are preserved, and a safety backup is saved before anything changes.");
    question.confirmLabel = QStringLiteral("Continue");
    question.cancelLabel = QStringLiteral("Cancel");
    question.tone = ui::DialogTone::Warning;
    services_.dialogs.confirm(question, [this](bool yes) {
        // The answer arrives through a callback, so the journal is checked again before use.
        if (!yes || !props_.journal) {
            return;
        }
        // The backup comes before the id is remembered and the dialog opened, so a failure ends
        // the restart with nothing begun.
        if (!actions_.safetyBackup()) {
            services_.dialogs.alert(
                {QStringLiteral("Backup failed"),
                 QStringLiteral("A safety backup could not be created, so no changes were made. "
                                "Check that Quellmark can write to its data folder, then try "
                                "again."),
                 ui::DialogTone::Destructive});
            return;
        }
        const Account& current = props_.journal->account;
        // createAccount reads this id to know which account the new one replaces; cancelling the
        // dialog clears it.
        replacedChallenge_ = activeAccountId(*props_.journal);
        // The replacement starts with the old account's type, broker, balance and currency and a
        // name derived from the old one. Its risk limits are not copied here, and a missing broker
        // becomes empty text.
        NewAccountValues values;
        values.name = resetChallengeName(current.name);
        values.accountType = current.accountType;
        values.broker = current.broker.value_or("");
        values.startingBalance = current.startingBalance;
        values.currency = current.currency;
        dialog_->openFor(values);
    });
}

bool MyAccountScreen::createAccount(const NewAccountValues& values)
{
    // Values are checked before any journal is built. Both a refusal and a failed save return
    // false with replacedChallenge_ still set, so a second try replaces the same challenge.
    if (const auto refusal = newAccountRefusal(values)) {
        if (*refusal == NewAccountRefusal::NameRequired) {
            services_.dialogs.alert({QStringLiteral("Name required"),
                                     QStringLiteral("Give the account a name (e.g. Apex 50K Challenge)."),
                                     ui::DialogTone::Warning});
        } else {
            services_.dialogs.alert({QStringLiteral("Starting balance required"),
                                     QStringLiteral("Enter the account's starting balance."),
                                     ui::DialogTone::Warning});
        }
        return false;
    }
    const std::optional<std::string> replaced = replacedChallenge_;
    // The new account and the replaced challenge go into one journal and one save, so a failure
    // cannot leave half of the restart stored.
    if (!commit(withNewAccount(*props_.journal, values, replaced, services_.clock.now()))) {
        return false;
    }
    // Cleared once the save has succeeded, so the next account created does not replace this
    // challenge again.
    replacedChallenge_.reset();
    services_.toasts.success(QStringLiteral("Account created and set active."));
    return true;
}

} // namespace qm
