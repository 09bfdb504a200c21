/*
 * Maps a tab key to a new page widget bound to the caller's context. No parent is passed, so the
 * caller has to place the page in a layout or own it in some other way.
 */
#include "app/settings/settings_pages.h"

#include "app/settings/about_tab.h"
#include "app/settings/accounts_tab.h"
#include "app/settings/data_tab.h"
#include "app/settings/display_tab.h"
#include "app/settings/general_tab.h"
#include "app/settings/instruments_tab.h"
#include "app/settings/plan_tab.h"
#include "app/settings/prop_tab.h"
#include "app/settings/risk_tab.h"

namespace qm {

SettingsPage* createSettingsPage(std::string_view key, SettingsContext& context)
{
    if (key == "accounts") {
        return new AccountsTab(context);
    }
    if (key == "risk") {
        return new RiskTab(context);
    }
    if (key == "plan") {
        return new PlanTab(context);
    }
    if (key == "prop") {
        return new PropTab(context);
    }
    if (key == "instruments") {
        return new InstrumentsTab(context);
    }
    if (key == "data") {
        return new DataTab(context);
    }
    if (key == "tags") {
        return nullptr; // the Setup & Tag Manager and the playbooks, put in place by the frame
    }
    if (key == "display") {
        return new DisplayTab(context);
    }
    if (key == "about") {
        return new AboutTab(context);
    }
    // "general" has no branch of its own: it ends here together with any unknown key, so a
    // mistyped key gives the General page and not null.
    return new GeneralTab(context);
}

} // namespace qm
