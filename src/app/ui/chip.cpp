/*
 * Builds a framed row of a text label and a small remove button; pressing the button only emits
 * removeClicked(), and the chip stays until whoever handles the signal takes it away.
 */
#include "app/ui/chip.h"

#include "app/ui/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace qm::ui {

Chip::Chip(const QString& text, const QString& removeName, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("chip"));
    setProperty("role", QStringLiteral("chip"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 4, 6, 4);
    layout->setSpacing(6);
    label_ = makeLabel(text, QStringLiteral("chipText"));
    label_->setObjectName(QStringLiteral("chipText"));
    layout->addWidget(label_);
    remove_ = makeButton(QStringLiteral("✕"), QStringLiteral("chipRemove"));
    remove_->setObjectName(QStringLiteral("chipRemove"));
    // The button shows only a symbol, so the name is given both to assistive tools and to the
    // tooltip.
    remove_->setAccessibleName(removeName);
    remove_->setToolTip(removeName);
    remove_->setFixedSize(20, 20);
    connect(remove_, &QPushButton::clicked, this, &Chip::removeClicked);
    layout->addWidget(remove_);
}

QString Chip::text() const
{
    // The chip keeps no copy of the name; the label's current text is the answer.
    return label_->text();
}

} // namespace qm::ui
