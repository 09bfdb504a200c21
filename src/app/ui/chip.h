#pragma once
// A removable chip: a rounded pill with a name and an "x" button whose accessible name says what
// it removes ("Remove Breakout Retest").

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

namespace qm::ui {

class Chip : public QFrame
{
    Q_OBJECT
public:
    Chip(const QString& text, const QString& removeName, QWidget* parent = nullptr);
    QString text() const;
    QPushButton* removeButton() const { return remove_; }

signals:
    void removeClicked();

private:
    QLabel* label_;
    QPushButton* remove_;
};

} // namespace qm::ui
