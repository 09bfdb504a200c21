/*
 * Builds fresh journals and brings a decoded one into the shape the model relies on: an account
 * list, an active id and an owner on its trades. The working `account` carries the changes, and
 * its entry in `accounts` is refreshed from it by normalisation and by syncActiveAccount.
 * normaliseJournal runs its steps on one Journal in a fixed order, while syncActiveAccount needs
 * the account step alone. Trades are shared records, so a step that changes one puts a changed
 * copy in its place. The lookups at the end only read, and turn to the first account or plan as a
 * fallback.
 */
#include "model/journal_ops.h"

#include "model/ids.h"
#include "model/json_codec.h"

#include <algorithm>
#include <unordered_set>

namespace qm {
namespace {

// The result is a view into the caller's text and must not outlive it; a text of blanks alone
// gives an empty view.
std::string_view trimmed(std::string_view s)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Copies the working account over a list entry field by field, keeping the entry's identity
// fields. Like an object spread, what the working copy does not hold (an absent optional field, a
// field unknown to this version) stays as the entry had it.
Account mergedOver(const Account& entry, const Account& working)
{
    Account merged = working;
    merged.id = entry.id;
    merged.createdAt = entry.createdAt;
    // An absent flag becomes an explicit false, and the working copy's own flag is ignored.
    merged.archived = entry.archived.value_or(false);
    if (!merged.broker) {
        merged.broker = entry.broker;
    }
    if (!merged.challengeStartedAt) {
        merged.challengeStartedAt = entry.challengeStartedAt;
    }
    if (!merged.behaviorRules) {
        merged.behaviorRules = entry.behaviorRules;
    }
    // Extras of the working copy win. With entry extras x=1, y=2 and working extras y=3, the
    // result holds y=3, then x=1. Keys of known fields are skipped because the working record's
    // typed fields already speak for them.
    for (const RawField& extra : entry.kept.extras) {
        const bool overridden = std::any_of(working.kept.extras.begin(), working.kept.extras.end(),
                                            [&](const RawField& f) { return f.key == extra.key; });
        const bool identity = extra.key == "id" || extra.key == "createdAt" || extra.key == "archived";
        if (!overridden && !identity && !isKnownAccountField(extra.key)) {
            merged.kept.extras.push_back(extra);
        }
    }
    return merged;
}

void normaliseSettings(Journal&)
{
    // Stored keys win over the defaults and unknown keys are kept: the typed settings record
    // starts from the defaults and the reader kept everything else, so nothing is left to do.
}

void normaliseTrades(Journal& journal)
{
    for (TradePtr& trade : journal.trades) {
        // A stored trade without `checklist` reads as null and without `manualViolation` as false,
        // which is what the typed record holds already; nothing changes, so the shared record stays.
        (void)trade;
    }
}

std::optional<Journal> normaliseAccounts(Journal& journal, Instant now)
{
    if (!journal.accounts.empty()) {
        auto active = std::find_if(journal.accounts.begin(), journal.accounts.end(),
                                   [&](const Account& a) { return a.id && *a.id == journal.activeAccountId; });
        // When no entry has the active id, the first one takes the working account's values and
        // becomes the active one.
        if (active == journal.accounts.end()) {
            active = journal.accounts.begin();
        }
        *active = mergedOver(*active, journal.account);
        journal.activeAccountId = active->id.value_or("");
        // The working account takes over the merged entry, so that both agree, identity fields
        // included.
        journal.account = *active;
        const std::string firstId = journal.accounts.front().id.value_or("");
        for (TradePtr& trade : journal.trades) {
            if (!trade->accountId) {
                // Other journals may hold the same record, so the owner is written to a copy and
                // only this journal's pointer changes.
                auto owned = std::make_shared<Trade>(*trade);
                owned->accountId = firstId;
                trade = std::move(owned);
            }
        }
        return std::nullopt;
    }

    std::optional<Journal> before;
    // The snapshot is taken before anything below changes. It shares the trade records, which stay
    // as they were because the loop below replaces pointers.
    if (!journal.trades.empty() || journal.account.setupComplete) {
        before = journal;
    }
    Account entry = journal.account;
    entry.id = newId("acct");
    entry.archived = false;
    entry.createdAt = toIso(now);
    journal.accounts = {entry};
    journal.activeAccountId = *entry.id;
    for (TradePtr& trade : journal.trades) {
        if (!trade->accountId) {
            auto owned = std::make_shared<Trade>(*trade);
            owned->accountId = *entry.id;
            trade = std::move(owned);
        }
    }
    return before;
}

void normalisePlaybooks(Journal& journal, Instant now)
{
    // `rawKnown` has one bit per journal field, by its position in the field table, so this shift
    // must follow the table's order.
    if (journal.playbooks || ((journal.kept.rawKnown >> 6) & 1U)) {
        return; // an existing list (even an empty one, or one stored oddly) is left alone
    }
    std::vector<Playbook> playbooks;
    // Names are compared across all plans, trimmed but case-sensitive: "Breakout", " Breakout "
    // and "breakout" give two playbooks.
    std::unordered_set<std::string> seen;
    const std::string stamp = toIso(now);
    for (const Plan& plan : journal.plans) {
        for (const std::string& setup : plan.allowedSetups) {
            const std::string name(trimmed(setup));
            if (name.empty() || !seen.insert(name).second) {
                continue;
            }
            Playbook pb;
            pb.id = newId("pb");
            pb.name = name;
            pb.status = toString(PlaybookStatus::Active);
            pb.minimumRR = std::nullopt;
            pb.createdAt = stamp;
            pb.updatedAt = stamp;
            playbooks.push_back(std::move(pb));
        }
    }
    // The list is set even when it is empty, so the next normalisation finds it and returns early.
    journal.playbooks = std::move(playbooks);
}

} // namespace

Account defaultAccount() { return Account{}; }

Settings defaultSettings() { return Settings{}; }

Plan defaultPlan(Instant now)
{
    Plan plan;
    plan.id = newId("plan");
    plan.createdAt = toIso(now);
    plan.updatedAt = plan.createdAt;
    return plan;
}

Journal freshJournal(Instant now)
{
    Journal journal;
    journal.account = defaultAccount();
    // Only the list entry gets the identity fields; the working account stays without them.
    Account entry = journal.account;
    entry.id = newId("acct");
    entry.archived = false;
    entry.createdAt = toIso(now);
    journal.accounts = {entry};
    journal.activeAccountId = *entry.id;
    // decodeDocument refuses a journal whose plan list is empty, so a new one starts with a plan.
    journal.plans = {defaultPlan(now)};
    journal.settings = defaultSettings();
    return journal;
}

NormaliseResult normaliseJournal(Journal journal, Instant now)
{
    NormaliseResult result;
    normaliseSettings(journal);
    normaliseTrades(journal);
    // The snapshot is made inside this step, so it does not contain the playbooks derived next.
    result.preMigration = normaliseAccounts(journal, now);
    normalisePlaybooks(journal, now);
    result.journal = std::move(journal);
    return result;
}

Journal syncActiveAccount(Journal journal, Instant now)
{
    // Any snapshot the account step returns is dropped here; normaliseJournal is the one that
    // hands it on.
    if (journal.accounts.empty() || journal.activeAccountId.empty()) {
        normaliseAccounts(journal, now);
        return journal;
    }
    for (Account& entry : journal.accounts) {
        if (entry.id && *entry.id == journal.activeAccountId) {
            entry = mergedOver(entry, journal.account);
            break;
        }
    }
    return journal;
}

std::vector<TradePtr> tradesOfAccount(const Journal& journal, std::string_view accountId)
{
    // A trade without an owner counts as the first account's, the same rule by which
    // normaliseAccounts fills in owners.
    const std::string firstId = journal.accounts.empty() ? std::string() : journal.accounts.front().id.value_or("");
    std::vector<TradePtr> result;
    for (const TradePtr& trade : journal.trades) {
        const std::string_view owner = trade->accountId ? std::string_view(*trade->accountId) : std::string_view(firstId);
        if (owner == accountId) {
            result.push_back(trade);
        }
    }
    return result;
}

std::string activeAccountId(const Journal& journal)
{
    if (!journal.activeAccountId.empty()) {
        return journal.activeAccountId;
    }
    if (!journal.accounts.empty()) {
        return journal.accounts.front().id.value_or("");
    }
    return {};
}

std::string accountDisplayName(const Journal& journal, std::string_view accountId)
{
    const Account* account = nullptr;
    for (const Account& a : journal.accounts) {
        if (a.id && *a.id == accountId) {
            account = &a;
            break;
        }
    }
    // An unknown id shows the first account's name, and a blank name shows the fixed default.
    if (account == nullptr && !journal.accounts.empty()) {
        account = &journal.accounts.front();
    }
    const std::string_view name = account ? trimmed(account->name) : std::string_view();
    return name.empty() ? std::string("Main Trading Account") : std::string(name);
}

const Plan* activePlan(const Journal& journal)
{
    // The first active plan wins when several are marked. The pointer leads into `journal.plans`
    // and lasts only until that list changes.
    for (const Plan& plan : journal.plans) {
        if (plan.isActive) {
            return &plan;
        }
    }
    return journal.plans.empty() ? nullptr : &journal.plans.front();
}

} // namespace qm
