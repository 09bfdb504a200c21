#pragma once
// The About tab: the product and its version, the website links, and Legal & Privacy with the
// full disclaimer in a dialog of its own.

#include "app/settings/settings_kit.h"
#include "app/ui/layers.h"

namespace qm {

class AboutTab : public SettingsPage
{
    Q_OBJECT
public:
    explicit AboutTab(SettingsContext& context);
    void setJournal(const JournalPtr&) override {}

private:
    void openLink(const char* path);
};

// The Legal & Privacy dialog: the disclaimer with two ways to close it; a click beside it closes it.
class LegalDialog : public ui::Layer
{
    Q_OBJECT
public:
    explicit LegalDialog(QWidget* host);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* card_;
};

} // namespace qm
