#pragma once
// "New trading account": name, type, starting balance, broker and currency, over the window. The
// dialog only collects the values; the page checks them and commits.

#include "app/ui/card_layer.h"
#include "engine/account_book.h"

#include <functional>

class QComboBox;
class QLineEdit;

namespace qm {

class NewAccountDialog : public ui::CardLayer
{
    Q_OBJECT
public:
    struct Handlers {
        // True when the account was created: the dialog then closes and its fields reset.
        std::function<bool(const NewAccountValues&)> create;
        std::function<void()> cancelled;
    };

    NewAccountDialog(QWidget* host, Handlers handlers);
    // Opens with empty fields and the given currency.
    void openBlank(const QString& currency);
    // Opens prefilled for the account that replaces a prop challenge.
    void openFor(const NewAccountValues& values);

protected:
    // Escape cancels, as the Cancel button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cancel();
    void fill(const NewAccountValues& values);
    void reset();
    NewAccountValues typed() const;

    Handlers handlers_;
    QLineEdit* name_;
    QComboBox* type_;
    QLineEdit* balance_;
    QLineEdit* broker_;
    QLineEdit* currency_;
};

} // namespace qm
