/*
 * Lists the journal's playbooks with their trade counts and lets the user edit, retire or
 * reactivate them. render() rebuilds every row from journal_ and showRetired_. The editor and
 * setRetired() both write through the same commit function, and neither touches journal_ here: the
 * list changes when the owner calls setJournal() with the new journal.
 */
#include "screens/entry/strategy_playbooks.h"

#include "app/formatting.h"
#include "app/ui/toasts.h"
#include "app/ui/widgets.h"
#include "engine/trading_plan.h"
#include "screens/entry/playbook_editor.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

StrategyPlaybooks::StrategyPlaybooks(QWidget* host, CommitFn commit, ScreenServices services, QWidget* parent)
    : QWidget(parent), commit_(commit), services_(services)
{
    setObjectName(QStringLiteral("strategyPlaybooks"));
    // The member commit_ was copied from the parameter before this line, so the parameter can be
    // moved into the editor. The lambda reads journal_ at each call, which gives the editor the
    // journal of that moment instead of the null one held during construction.
    editor_ = new PlaybookEditor(host, std::move(commit), [this] { return journal_; }, services);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* top = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(ui::makeLabel(QStringLiteral("Strategy Playbooks"), QStringLiteral("heading")));
    auto* intro = ui::makeLabel(QStringLiteral("Your setup rulebooks. Log Trade checks each trade against the rules "
                                               "you define here. Not trading advice - these are your rules."),
                                QStringLiteral("muted"));
    intro->setWordWrap(true);
    titles->addWidget(intro);
    top->addLayout(titles, 1);
    // Made without text, because render() sets both its wording and its visibility from the number
    // of retired playbooks.
    retiredToggle_ = ui::makeButton({}, QStringLiteral("ghost"));
    retiredToggle_->setObjectName(QStringLiteral("retiredPlaybooksToggle"));
    connect(retiredToggle_, &QPushButton::clicked, this, [this] {
        showRetired_ = !showRetired_;
        render();
    });
    top->addWidget(retiredToggle_, 0, Qt::AlignTop);
    auto* add = new ui::PrimaryButton(QStringLiteral("+ New Playbook"));
    add->setObjectName(QStringLiteral("newPlaybook"));
    connect(add, &QPushButton::clicked, this, [this] { editor_->openNew(); });
    top->addWidget(add, 0, Qt::AlignTop);
    layout->addLayout(top);

    list_ = new QWidget;
    list_->setObjectName(QStringLiteral("playbookList"));
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(8);
    layout->addWidget(list_);
    empty_ = ui::makeLabel(QStringLiteral("No playbooks yet. Create one to define your own rules for a setup."),
                           QStringLiteral("muted"));
    empty_->setObjectName(QStringLiteral("noPlaybooks"));
    layout->addWidget(empty_);
    auto* footer = ui::makeLabel(QStringLiteral("Retiring keeps a playbook's rules and history but removes the setup "
                                                "from your plan's list. To rename or merge across historical trades, "
                                                "use the Setup & Tag Manager above."),
                                 QStringLiteral("faint"));
    footer->setWordWrap(true);
    layout->addWidget(footer);
}

void StrategyPlaybooks::setJournal(JournalPtr journal)
{
    journal_ = std::move(journal);
    render();
}

void StrategyPlaybooks::render()
{
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // Deletion has to wait: a commit started by a row's button can lead back here through
            // setJournal() while that click is still being handled, and setRetired() goes on to
            // read the playbook copy stored in that button's handler.
            w->deleteLater();
        }
        delete item;
    }
    const std::vector<Playbook> none;
    // books is a reference, so the fallback has to be a named local that lives as long as it does.
    // A journal without playbooks is drawn like an empty list.
    const std::vector<Playbook>& books = journal_ && journal_->playbooks ? *journal_->playbooks : none;
    const std::size_t retired = retiredPlaybookCount(books);
    // With nothing retired the toggle is hidden, so a setting left on could not be turned off and
    // would show the next retired playbook straight away.
    if (retired == 0) {
        showRetired_ = false;
    }
    retiredToggle_->setVisible(retired > 0);
    retiredToggle_->setText(showRetired_ ? QStringLiteral("Hide retired")
                                         : QStringLiteral("Retired (%1)").arg(static_cast<qulonglong>(retired)));

    // Names are compared by the rules of the locale; plain byte order would put "Zone" before
    // "apple". The lambda holds the collator by reference, so it must not be kept beyond this
    // call.
    QCollator collator;
    const NameLess localeOrder = [&collator](const std::string& a, const std::string& b) {
        return collator.compare(ui::qstr(a), ui::qstr(b)) < 0;
    };
    // Holds positions in books, not playbooks. The same position is used for counts: with an order
    // of 2, 0 the first row reads books[2] and counts[2].
    const auto order = playbookListOrder(books, showRetired_, localeOrder);
    const std::vector<TradePtr> noTrades;
    const auto counts = playbookTradeCounts(journal_ ? std::span<const TradePtr>(journal_->trades)
                                                     : std::span<const TradePtr>(noTrades),
                                            books);
    for (std::size_t index : order) {
        const Playbook& p = books[index];
        const bool isRetired = hasStatus(p, PlaybookStatus::Retired);
        auto* row = ui::makeSurface(QStringLiteral("listRow"));
        row->setObjectName(QStringLiteral("playbookRow"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(16, 10, 12, 10);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        auto* nameLine = new QHBoxLayout;
        nameLine->setSpacing(8);
        auto* name = ui::makeLabel(ui::qstr(p.name), QStringLiteral("value"));
        name->setObjectName(QStringLiteral("playbookRowName"));
        nameLine->addWidget(name);
        if (isRetired) {
            auto* tag = ui::makeLabel(QStringLiteral("Retired"), QStringLiteral("tag"));
            tag->setObjectName(QStringLiteral("playbookRetiredTag"));
            nameLine->addWidget(tag);
        }
        nameLine->addStretch(1);
        text->addLayout(nameLine);
        auto* summary = ui::makeLabel(ui::qstr(playbookSummary(p, counts[index])), QStringLiteral("faint"));
        summary->setObjectName(QStringLiteral("playbookRowSummary"));
        text->addWidget(summary);
        rowLayout->addLayout(text, 1);

        auto* edit = ui::makeButton(QStringLiteral("Edit"), QStringLiteral("ghost"));
        edit->setObjectName(QStringLiteral("editPlaybook"));
        // p is a reference into the journal, but the capture copies the whole playbook, so the
        // button still works if journal_ is replaced before the row is rebuilt.
        connect(edit, &QPushButton::clicked, this, [this, p] { editor_->openEdit(p); });
        rowLayout->addWidget(edit);
        auto* flip = ui::makeButton(isRetired ? QStringLiteral("Unretire") : QStringLiteral("Retire"),
                                    QStringLiteral("ghost"));
        flip->setObjectName(isRetired ? QStringLiteral("unretirePlaybook") : QStringLiteral("retirePlaybook"));
        connect(flip, &QPushButton::clicked, this, [this, p, isRetired] { setRetired(p, !isRetired); });
        rowLayout->addWidget(flip);
        listLayout_->addWidget(row);
    }
    // The two tests differ on purpose: with two playbooks, both retired and hidden, order is empty
    // but books is not. The list disappears, "No playbooks yet" stays away, and the toggle reads
    // "Retired (2)".
    list_->setVisible(!order.empty());
    empty_->setVisible(books.empty());
}

// Only the id of the row's copy goes into the change, which is applied to the current journal_, so
// an outdated copy cannot overwrite newer rules. A failed commit returns without a toast.
void StrategyPlaybooks::setRetired(const Playbook& playbook, bool retired)
{
    if (!journal_) {
        return;
    }
    if (!commit_(setPlaybookRetired(*journal_, playbook.id, retired, services_.clock.now()))) {
        return;
    }
    const QString name = QStringLiteral("\"") + ui::qstr(playbook.name) + QStringLiteral("\"");
    services_.toasts.success(retired ? name + QStringLiteral(" retired. Historical trades keep their records.")
                                     : name + QStringLiteral(" is active again."));
}

} // namespace qm
