/*
 * Holds the control pages in one of two containers, chosen once in the constructor: a plain column
 * or a tab widget. The pointer that stays null tells the other methods which one is in use.
 */
#include "ControlLayoutWidget.h"

#include <QFrame>
#include <QTabWidget>
#include <QVBoxLayout>

namespace amplon {

ControlLayoutWidget::ControlLayoutWidget(int mode) : layoutMode(mode)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (mode == SinglePage)
    {
        auto* frame = new QFrame(this);
        frame->setContentsMargins(0, 0, 0, 0);
        pageColumn = new QVBoxLayout(frame);
        pageColumn->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
        return;
    }
    tabWidget = new QTabWidget(this);
    tabWidget->setUsesScrollButtons(false);
    layout->addWidget(tabWidget);
    // Connected for tabs only: the single page mode has returned above and emits no
    // currentChanged.
    connect(tabWidget, &QTabWidget::currentChanged, this, &ControlLayoutWidget::currentTabChanged);
}

void ControlLayoutWidget::AddPage(QWidget* page, QString const& title)
{
    // A column has no place for the title, which is dropped.
    if (pageColumn)
        pageColumn->addWidget(page);
    else
        tabWidget->addTab(page, title);
}

int ControlLayoutWidget::currentTab() const
{
    return tabWidget ? tabWidget->currentIndex() : 0;
}

void ControlLayoutWidget::setCurrentTab(int index)
{
    if (tabWidget)
        tabWidget->setCurrentIndex(index);
}

void ControlLayoutWidget::currentTabChanged(int index)
{
    emit currentChanged(index);
}

} // namespace amplon
