/*
 * Stacks the given widget, when there is one, above a stretch without margins, and emits shown()
 * after QDialog has handled each show event.
 */
#include "SandboxDialog.h"

#include <QVBoxLayout>

SandboxDialog::SandboxDialog(QWidget* widget, QWidget* parent)
    : QDialog(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (widget)
        column->addWidget(widget);
    column->addStretch();
}

SandboxDialog::~SandboxDialog() = default;

void SandboxDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    emit shown();
}
