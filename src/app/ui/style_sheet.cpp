/*
 * Builds the application's Qt style sheet from one template and puts a theme on a root widget.
 * styleSheet() has a Sheet replace the colour names in the template with rgba() text for the given
 * mode. applyTheme() records the mode first, then sets the palettes, the theme property and
 * finally the sheet. setStyleRole() serves single widgets between theme changes: it sets a dynamic
 * property that the template's selectors can test and has the style match its rules again.
 */
#include "app/ui/style_sheet.h"

#include "app/ui/palette.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace qm::ui {
namespace {

// Replaces every {name} of the template with the themed colour.
class Sheet
{
public:
    // The mode is handed in and passed on to themed(), rather than read from currentTheme(), so a
    // sheet can be built for a theme that is not the one in force.
    explicit Sheet(ThemeMode mode) : mode_(mode) {}

    // The text is taken by value, changed in place and returned, so the caller's string is left as
    // it was. A name with no entry in the table is not reported: it passes through and leaves its
    // braces in the sheet where a colour belongs. Add the entry here before using a new name in
    // the template.
    QString fill(QString text) const
    {
        // The name includes both braces. The opening one with no space after it sets a colour name
        // apart from the start of a rule block, and the closing one keeps {emerald} from matching
        // the front of {emeraldDeep}.
        struct Slot {
            const char* name;
            QColor colour;
            bool isText;
        };
        // The translucent entries repeat palette colours as plain numbers with an alpha added: 52,
        // 211, 153 is emerald400, 251, 191, 36 is amber400 and 248, 113, 113 is red400. A change
        // to one of those in the palette has to be made here as well, or fills and borders will no
        // longer match their text. The text flag makes a difference only for {muted} and {faint},
        // the zinc500 and zinc600 entries: in High contrast both come out the same as {grey}.
        const Slot entries[] = {
            {"{bg}", colour::zinc950, false},
            {"{surface}", QColor(0x0f, 0x0f, 0x12), false},
            {"{card}", colour::zinc900, false},
            {"{raised}", colour::zinc800, false},
            {"{line}", QColor(255, 255, 255, 20), false},
            {"{lineStrong}", QColor(255, 255, 255, 38), false},
            {"{hover}", QColor(255, 255, 255, 14), false},
            {"{text}", colour::zinc100, true},
            {"{white}", colour::white, true},
            {"{soft}", colour::zinc300, true},
            {"{grey}", colour::zinc400, true},
            {"{muted}", colour::zinc500, true},
            {"{faint}", colour::zinc600, true},
            {"{zinc700}", colour::zinc700, false},
            {"{emerald}", colour::emerald400, true},
            {"{emeraldDeep}", colour::emerald500, false},
            {"{emeraldSoft}", QColor(52, 211, 153, 26), false},
            {"{emeraldLine}", QColor(52, 211, 153, 90), false},
            {"{emeraldFocus}", QColor(52, 211, 153, 150), false},
            {"{onEmerald}", colour::onEmerald, true},
            {"{amber}", colour::amber400, true},
            {"{amberSoft}", QColor(251, 191, 36, 22), false},
            {"{amberLine}", QColor(251, 191, 36, 80), false},
            {"{amberStrong}", QColor(251, 191, 36, 140), false},
            {"{amberOn}", QColor(0x1c, 0x16, 0x08), true},
            {"{red}", colour::red400, true},
            {"{redSoft}", QColor(248, 113, 113, 24), false},
            {"{redLine}", QColor(248, 113, 113, 90), false},
            {"{redOn}", QColor(0x1c, 0x0a, 0x0a), true},
            {"{yellow}", colour::yellow400, true},
            {"{overlay}", QColor(0, 0, 0, 191), false},
            {"{ringDefault}", QColor(52, 211, 153, 41), false},
            {"{ringWarning}", QColor(251, 191, 36, 41), false},
            {"{ringDestructive}", QColor(248, 113, 113, 41), false},
            {"{borderDefault}", QColor(52, 211, 153, 89), false},
            {"{borderWarning}", QColor(251, 191, 36, 89), false},
            {"{borderDestructive}", QColor(248, 113, 113, 89), false},
            {"{dialogCard}", QColor(0x0c, 0x0c, 0x0f), false},
        };
        // The order of the entries does not matter. Each name is matched up to its closing brace,
        // and the rgba() text put in its place holds no braces, so a later pass cannot find a name
        // inside an earlier replacement.
        for (const Slot& slot : entries) {
            // For example, {line} is white with alpha 20. Dark gives rgba(255, 255, 255, 0.078);
            // Dim scales the channels by 0.92 and gives rgba(235, 235, 235, 0.078). The themes
            // change the channels and leave the alpha alone, so a translucent fill covers what is
            // under it to the same degree in each of them.
            text.replace(QLatin1String(slot.name), cssColour(themed(slot.colour, mode_, slot.isText)));
        }
        return text;
    }

private:
    ThemeMode mode_;
};

// The order of rules matters: between selectors of equal weight the later one wins. The QLabel
// tone rules therefore stand after the role rules they recolour, and the focus rule for the choice
// buttons stands after their active rules, so a focused active button shows the focus border. An
// object name outweighs property tests. The primary button swaps a 1px top margin for a 1px bottom
// margin on hover, which lifts it by a pixel while its total height stays the same; change both
// margins together. The raw string ends only at its QSS delimiter, so quotes and parentheses need
// no escaping.
const char* const kTemplate = R"QSS(
* {
    font-family: "Segoe UI", "Inter", "DejaVu Sans", sans-serif;
}
QWidget {
    color: {text};
    font-size: 14px;
}
QWidget#appRoot {
    background: {bg};
}
/* Over the window's own background: painting it again in each of these would fill the whole
   page four more times at every repaint. */
QWidget#mainArea, QStackedWidget#screens, QScrollArea#screenScroll, QWidget#screenScrollBody {
    background: transparent;
}
QToolTip {
    background: {card};
    color: {text};
    border: 1px solid {lineStrong};
    padding: 6px 8px;
}

/* Text roles */
QLabel { background: transparent; }
QLabel[role="eyebrow"] { color: {emerald}; font-size: 11px; font-weight: 700; }
QLabel[role="title"] { color: {white}; font-size: 26px; font-weight: 800; }
QLabel[role="subtitle"] { color: {grey}; font-size: 14px; }
QLabel[role="heading"] { color: {white}; font-size: 17px; font-weight: 700; }
QLabel[role="caption"] { color: {muted}; font-size: 11px; font-weight: 700; }
QLabel[role="muted"] { color: {muted}; font-size: 13px; }
QLabel[role="faint"] { color: {faint}; font-size: 12px; }
QLabel[role="soft"] { color: {soft}; font-size: 13px; }
QLabel[role="fieldLabel"] { color: {grey}; font-size: 12px; font-weight: 600; }
QLabel[role="value"] { color: {white}; font-size: 14px; font-weight: 600; }
QLabel[role="bigValue"] { color: {white}; font-size: 24px; font-weight: 800; }
/* The dashboard's figures: white unless a tone below colours them (sizes in the dashboard's sheet). */
QLabel[role="statValue"], QLabel[role="cardValue"] { color: {white}; }
QLabel[role="badge"] {
    color: {emerald}; background: {emeraldSoft}; border: 1px solid {emeraldLine};
    border-radius: 9px; padding: 2px 8px; font-size: 11px; font-weight: 700;
}
QLabel[role="pillLabel"] { font-size: 10px; font-weight: 700; }
QLabel[role="pillLabel"][status="positive"] { color: {emerald}; }
QLabel[role="pillLabel"][status="negative"] { color: {red}; }
QLabel[role="pillValue"] { color: {white}; font-size: 16px; font-weight: 800; }
QLabel[role="checkIcon"] { font-size: 14px; font-weight: 900; }
QLabel[role="checkIcon"][status="pass"] { color: {emerald}; }
QLabel[role="checkIcon"][status="warn"] { color: {amber}; }
QLabel[role="checkIcon"][status="fail"] { color: {red}; }
QLabel[role="checkBadge"] { border-radius: 9px; padding: 2px 8px; font-size: 11px; font-weight: 700; }
QLabel[role="checkBadge"][status="pass"] { color: {emerald}; background: {emeraldSoft}; border: 1px solid {emeraldLine}; }
QLabel[role="checkBadge"][status="warn"] { color: {amber}; background: {amberSoft}; border: 1px solid {amberLine}; }
QLabel[role="checkBadge"][status="fail"] { color: {red}; background: {redSoft}; border: 1px solid {redLine}; }
QLabel[role="checkBadge"][status="none"] { color: {soft}; background: {raised}; border: 1px solid {lineStrong}; }
QLabel[tone="positive"] { color: {emerald}; }
QLabel[tone="negative"] { color: {red}; }
QLabel[tone="warning"] { color: {amber}; }
QLabel[tone="caution"] { color: {yellow}; }

/* Surfaces */
QFrame[role="card"] {
    background: {card};
    border: 1px solid {line};
    border-radius: 16px;
}
QFrame[role="panel"] {
    background: {surface};
    border: 1px solid {line};
    border-radius: 14px;
}
QFrame[role="dashedPanel"] {
    background: {surface};
    border: 1px dashed {lineStrong};
    border-radius: 16px;
}
QFrame[role="divider"] { background: {line}; border: none; max-height: 1px; min-height: 1px; }
QFrame[role="banner"][tone="warning"] {
    background: {amberSoft};
    border: 1px solid {amberLine};
    border-radius: 16px;
}
QFrame[role="overlayCard"] {
    background: {bg};
    border: 1px solid {lineStrong};
    border-radius: 24px;
}
QFrame[role="overlayCard"][tone="warning"] { border: 1px solid {amberLine}; }

/* Buttons */
QPushButton {
    background: {raised};
    color: {text};
    border: 1px solid {line};
    border-radius: 10px;
    padding: 8px 14px;
    font-weight: 600;
}
QPushButton:hover { border-color: {lineStrong}; background: {zinc700}; }
QPushButton:focus { border-color: {emeraldFocus}; }
QPushButton:disabled { color: {faint}; }
QPushButton[variant="primary"] {
    color: {onEmerald};
    background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 {emerald}, stop:1 {emeraldDeep});
    border: 1px solid {emeraldDeep};
    border-radius: 12px;
    padding: 10px 18px;
    margin: 1px 0px 0px 0px;
    font-weight: 800;
}
QPushButton[variant="primary"]:hover { margin: 0px 0px 1px 0px; border-color: {emerald}; }
QPushButton[variant="primary"]:focus { border: 1px solid {white}; }
QPushButton[variant="primary"][tone="warning"] { color: {amberOn}; background: {amber}; border-color: {amber}; }
QPushButton[variant="primary"][tone="destructive"] { color: {redOn}; background: {red}; border-color: {red}; }
QPushButton[variant="ghost"] {
    background: transparent;
    color: {soft};
    border: 1px solid {zinc700};
    border-radius: 12px;
    padding: 10px 16px;
}
QPushButton[variant="ghost"]:hover { border-color: {grey}; background: {hover}; }
QPushButton[variant="ghost"]:focus { border-color: {emeraldFocus}; }
QPushButton[variant="secondary"] {
    background: {raised};
    border: 1px solid {lineStrong};
    border-radius: 12px;
    padding: 10px 16px;
}
QPushButton[variant="nav"] {
    background: transparent;
    color: {grey};
    border: 1px solid transparent;
    border-radius: 10px;
    padding: 9px 12px;
    text-align: left;
    font-weight: 600;
}
QPushButton[variant="nav"]:hover { background: {hover}; color: {text}; }
QPushButton[variant="nav"]:focus { border: 1px solid {lineStrong}; }
QPushButton[variant="nav"][active="true"] {
    background: {emeraldSoft};
    color: {emerald};
    border: 1px solid {emeraldLine};
}
QPushButton[variant="link"] {
    background: transparent;
    border: none;
    color: {emerald};
    padding: 2px 4px;
    font-weight: 700;
}
QPushButton[variant="link"]:hover { color: {white}; }
QPushButton[variant="choice"] {
    background: {bg};
    color: {grey};
    border: 1px solid {zinc700};
    border-radius: 10px;
    padding: 7px 12px;
}
QPushButton[variant="choice"][active="true"] { color: {emerald}; border-color: {emeraldLine}; background: {emeraldSoft}; }
QPushButton[variant="icon"] {
    background: transparent;
    border: 1px solid {zinc700};
    border-radius: 10px;
    padding: 4px;
    color: {grey};
    font-size: 16px;
}
QPushButton[variant="icon"]:hover { color: {emerald}; border-color: {emeraldLine}; }
QPushButton[variant="warning"] {
    background: {amber};
    color: {amberOn};
    border: 1px solid {amber};
    border-radius: 10px;
    padding: 8px 14px;
    font-weight: 800;
}

/* Text inputs */
QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateTimeEdit {
    background: {bg};
    color: {white};
    border: 1px solid {line};
    border-radius: 10px;
    padding: 8px 10px;
    selection-background-color: {emeraldDeep};
    selection-color: {onEmerald};
}
QLineEdit:hover, QPlainTextEdit:hover, QTextEdit:hover, QComboBox:hover, QSpinBox:hover,
QDoubleSpinBox:hover, QDateTimeEdit:hover,
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QSpinBox:focus,
QDoubleSpinBox:focus, QDateTimeEdit:focus {
    border: 1px solid {emeraldFocus};
}
QComboBox::drop-down { border: none; width: 22px; }
QComboBox QAbstractItemView {
    background: {card};
    color: {text};
    border: 1px solid {lineStrong};
    padding: 4px;
    selection-background-color: {emeraldSoft};
    selection-color: {emerald};
    outline: none;
}
/* The open list's own window: no light frame or scroll strips around the list. */
QComboBoxPrivateContainer { background: {card}; border: none; padding: 0px; margin: 0px; }
QComboBoxPrivateScroller { background: {card}; }

/* Check boxes: the box itself is drawn by the control style (ticked emerald, unticked empty) */
QCheckBox { spacing: 8px; color: {text}; background: transparent; }
QCheckBox:disabled { color: {faint}; }

/* Scrolling */
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: {zinc700}; border-radius: 4px; min-height: 28px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:horizontal { background: {zinc700}; border-radius: 4px; min-width: 28px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

/* Alert and confirm dialogs: border, 6 px ring and accent by tone */
QFrame#dialogRing { border-radius: 30px; background: {ringDefault}; }
QWidget#dialogLayer[tone="warning"] QFrame#dialogRing { background: {ringWarning}; }
QWidget#dialogLayer[tone="destructive"] QFrame#dialogRing { background: {ringDestructive}; }
QFrame#dialogCard { background: {dialogCard}; border: 1px solid {borderDefault}; border-radius: 24px; }
QWidget#dialogLayer[tone="warning"] QFrame#dialogCard { border-color: {borderWarning}; }
QWidget#dialogLayer[tone="destructive"] QFrame#dialogCard { border-color: {borderDestructive}; }
QLabel#dialogTitle { color: {white}; font-size: 20px; font-weight: 900; }
QLabel#dialogMessage { color: {soft}; font-size: 14px; font-weight: 400; }
QPushButton#dialogConfirm, QPushButton#dialogButton {
    background: {emerald}; color: {onEmerald}; border: 1px solid {emerald}; border-radius: 12px;
    padding: 10px 18px; font-weight: 800;
}
QPushButton#dialogConfirm { font-weight: 900; }
QWidget#dialogLayer[tone="warning"] QPushButton#dialogConfirm,
QWidget#dialogLayer[tone="warning"] QPushButton#dialogButton { background: {amber}; color: {amberOn}; border-color: {amber}; }
QWidget#dialogLayer[tone="destructive"] QPushButton#dialogConfirm,
QWidget#dialogLayer[tone="destructive"] QPushButton#dialogButton { background: {red}; color: {redOn}; border-color: {red}; }
QPushButton#dialogConfirm:focus, QPushButton#dialogButton:focus { border: 1px solid {white}; }

/* Sidebar */
QFrame#sidebar {
    background: {surface};
    border: none;
    border-right: 1px solid {line};
}
QLabel#sidebarProductName { color: {white}; font-size: 18px; font-weight: 800; }
QFrame#activeAccountCard {
    background: {card};
    border: 1px solid {line};
    border-radius: 14px;
}
QPushButton[variant="accountEntry"] {
    background: transparent;
    border: 1px solid transparent;
    border-radius: 8px;
    padding: 6px 8px;
    text-align: left;
    color: {soft};
    font-weight: 600;
}
QPushButton[variant="accountEntry"]:hover { background: {hover}; }
QPushButton[variant="accountEntry"][active="true"] { color: {emerald}; background: {emeraldSoft}; border-color: {emeraldLine}; }
QLabel#localModeDot { background: {emerald}; border-radius: 4px; min-width: 8px; max-width: 8px; min-height: 8px; max-height: 8px; }
QLabel#localModeDot[tone="warning"] { background: {amber}; }

/* Behaviour guard banner and review prompt (amber) */
QLabel#guardBannerTitle { color: {amber}; font-size: 14px; font-weight: 800; }
QLabel[role="reason"] { color: {text}; font-size: 13px; }
QFrame#reviewPromptCard {
    background: {bg};
    border: 1px solid {amberStrong};
    border-radius: 24px;
}
QLabel#reviewPromptHeading { color: {amber}; font-size: 11px; font-weight: 800; }

/* Settings panel */
QFrame#settingsPanel {
    background: {bg};
    border: 1px solid {lineStrong};
    border-radius: 20px;
}
QLabel#settingsBrand { color: {amber}; font-size: 10px; font-weight: 800; }
QFrame#settingsTabs { background: {surface}; border: none; border-right: 1px solid {line}; border-bottom-left-radius: 20px; }
QPushButton[variant="settingsTab"] {
    background: transparent;
    color: {grey};
    border: none;
    border-left: 3px solid transparent;
    border-radius: 0px;
    padding: 9px 14px;
    text-align: left;
    font-weight: 600;
}
QPushButton[variant="settingsTab"]:hover { color: {text}; background: {hover}; }
QPushButton[variant="settingsTab"][active="true"] { color: {amber}; border-left: 3px solid {amber}; background: {amberSoft}; }
QLabel[role="sectionCaption"] { color: {amber}; font-size: 11px; font-weight: 800; }

/* Removable chips, tags and list rows of the plan tools */
QFrame[role="chip"] { background: {emeraldSoft}; border: 1px solid {emeraldLine}; border-radius: 14px; }
QLabel[role="chipText"] { color: {emerald}; font-size: 13px; font-weight: 600; }
QPushButton[variant="chipRemove"] {
    background: transparent; color: {emerald}; border: none; border-radius: 10px; padding: 0px;
    font-size: 11px; font-weight: 800;
}
QPushButton[variant="chipRemove"]:hover { background: {emeraldLine}; color: {white}; }
QLabel[role="tag"] {
    color: {amber}; background: {amberSoft}; border: 1px solid {amberLine}; border-radius: 8px;
    padding: 1px 8px; font-size: 11px; font-weight: 700;
}
QFrame[role="listRow"] { background: {bg}; border: 1px solid {line}; border-radius: 12px; }
QLabel[role="amberBadge"] {
    color: {amber}; background: {amberSoft}; border: 1px solid {amberLine};
    border-radius: 9px; padding: 2px 8px; font-size: 11px; font-weight: 700;
}
QPushButton[variant="amberChoice"] {
    background: {bg};
    color: {grey};
    border: 1px solid {zinc700};
    border-radius: 10px;
    padding: 7px 14px;
    text-align: left;
}
QPushButton[variant="amberChoice"]:hover { border-color: {grey}; color: {text}; }
QPushButton[variant="amberChoice"][active="true"] { color: {amber}; border-color: {amberStrong}; background: {amberSoft}; }
QPushButton[variant="amberChoice"]:focus, QPushButton[variant="choice"]:focus { border-color: {emeraldFocus}; }
QFrame[role="card"][dimmed="true"] { background: {surface}; }
QFrame[role="dangerZone"] {
    background: {redSoft};
    border: 1px solid {redLine};
    border-radius: 14px;
}
QLabel[role="dangerCaption"] { color: {red}; font-size: 11px; font-weight: 800; }
QPushButton[variant="danger"] {
    background: {red}; color: {redOn}; border: 1px solid {red}; border-radius: 10px; padding: 8px 16px;
    font-weight: 800;
}
QPushButton[variant="danger"]:disabled { background: {raised}; color: {faint}; border-color: {zinc700}; }
QFrame[role="infoBox"] {
    background: {card};
    border: 1px solid {line};
    border-radius: 12px;
}
)QSS";

} // namespace

// The result depends on the mode alone and nothing is cached, so each call runs every replacement
// over the whole template again. It neither reads nor changes the current theme; applyTheme() does
// that part.
QString styleSheet(ThemeMode mode)
{
    return Sheet(mode).fill(QString::fromUtf8(kTemplate));
}

// Qt matches property selectors when a widget is polished, so setting the property alone would
// leave the old look in place. Setting "active" to "true" on a button whose variant is "nav", for
// example, brings in the emerald rule for the active entry. Only the given widget is polished
// again here, not its children, which matters for rules that reach a child through its ancestor's
// property, such as the dialog ring's colour by the tone of dialogLayer. The widget must not be
// null.
void setStyleRole(QWidget* widget, const char* property, const QString& value)
{
    // An unset property also reads as an empty string, so the isValid() test is what lets a first
    // call with an empty value through. A value that is already set returns early and saves the
    // polishing, which makes repeated calls with the same value cheap.
    if (widget->property(property).toString() == value && widget->property(property).isValid()) {
        return;
    }
    // The new value has to be in place before the polish below, since that is when the selectors
    // read it.
    widget->setProperty(property, value);
    // Unpolishing first lets the style drop what it set up for the old value; polishing then
    // matches the rules afresh. Swapping the two would undo the new look.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    // Asks for a repaint once control returns to the event loop, so several properties changed in
    // a row can share one.
    widget->update();
}

// Can be called again at any time to switch themes. There is no early return for an unchanged
// mode, so each call restyles everything under root. Colours that were already turned into pixels
// or text, such as the pixmaps setButtonIcon() makes, are not worked out again here; whoever made
// them has to do so after the switch.
void applyTheme(QWidget* root, ThemeMode mode)
{
    // This comes first because the palette and sheet changes below send change events and cause
    // repaints. Code that runs then and calls themed() without a mode must already get the new
    // theme, or it would draw in the old one.
    setCurrentTheme(mode);
    // Starting from a copy of root's palette keeps the roles not set below. setColor() without a
    // colour group writes the active, inactive and disabled groups alike, so the palette does not
    // mute disabled controls; the template's :disabled rules do that.
    QPalette palette = root->palette();
    // Flagged as text, so High contrast lifts this zinc500 to zinc400, just as it does for {muted}
    // in the sheet.
    palette.setColor(QPalette::PlaceholderText, themed(colour::zinc500, mode, true));
    palette.setColor(QPalette::Window, themed(colour::zinc950, mode));
    palette.setColor(QPalette::WindowText, themed(colour::zinc100, mode, true));
    // Base, Text and the two highlight roles repeat the colours of the template's text input rule:
    // {bg}, {white}, {emeraldDeep} and {onEmerald}. Button and ButtonText likewise match {raised}
    // and {text} of the plain button rule. Keep each pair in step, so that what is drawn from the
    // palette agrees with what is drawn from the sheet.
    palette.setColor(QPalette::Base, themed(colour::zinc950, mode));
    palette.setColor(QPalette::Text, themed(colour::white, mode, true));
    palette.setColor(QPalette::Button, themed(colour::zinc800, mode));
    palette.setColor(QPalette::ButtonText, themed(colour::zinc100, mode, true));
    palette.setColor(QPalette::Highlight, themed(colour::emerald500, mode));
    palette.setColor(QPalette::HighlightedText, themed(colour::onEmerald, mode, true));
    root->setPalette(palette);
    // Windows of their own (open drop-down lists, menus) take the application's colours.
    QApplication::setPalette(palette);
    // Set before the sheet, so the name is already on root when its widgets are polished. The
    // template itself has no selector that tests it.
    root->setProperty("theme", themeAttribute(mode));
    // This is the costly step, as Qt parses the whole text and styles root and its descendants
    // again. It comes last so that this happens with the mode, palettes and property already in
    // place.
    root->setStyleSheet(styleSheet(mode));
}

} // namespace qm::ui
