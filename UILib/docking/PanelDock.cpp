/*
 * Stacks widgets around a panel group splitter and passes on the splitter's minimum width changes.
 * The splitter alone has stretch, so it takes the spare height.
 */
#include "PanelDock.h"

#include "PanelGroupSplitter.h"

#include <QVBoxLayout>

PanelDock::PanelDock(const QString& identifier, const QString& displayName, QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)), splitter_(new PanelGroupSplitter(identifier, displayName, this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(splitter_, 1);
    connect(splitter_, &PanelGroupSplitter::minimumLayoutWidthChanged, this, &PanelDock::minimumLayoutWidthChanged);
}

void PanelDock::insertTopWidget(QWidget* widget)
{
    // Goes to the very top, above widgets inserted earlier.
    layout_->insertWidget(0, widget, 0);
}

void PanelDock::addBottomWidget(QWidget* widget)
{
    layout_->addWidget(widget, 0);
}
