#include "FilterSortDock.h"

#include "DockScrollArea.h"
#include "FilterSortBar.h"
#include "ScrollButtons.h"

#include <QHBoxLayout>
#include <QVariant>
#include <QVBoxLayout>

namespace {

constexpr int DockHeight = 40;

}  // namespace

FilterSortDock::FilterSortDock(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FilterSortDock"));
    resize(200, DockHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumHeight(DockHeight);
    setMaximumHeight(DockHeight);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setMinimumHeight(DockHeight);
    holder->setMaximumHeight(DockHeight);
    holder->setProperty("FixedBottomDock", true);
    outer->addWidget(holder);
    auto* row = new QHBoxLayout(holder);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    m_scrollArea = new DockScrollArea(holder);
    m_scrollArea->setObjectName(QStringLiteral("filterSortScrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setGeometry(0, 0, 190, DockHeight);
    auto* column = new QVBoxLayout(contents);
    column->setObjectName(QStringLiteral("verticalLayout_2"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    m_bar = new FilterSortBar(contents);
    m_bar->setObjectName(QStringLiteral("filterSortBar"));
    column->addWidget(m_bar);
    m_scrollArea->setWidget(contents);
    row->addWidget(m_scrollArea);
    m_buttons = new ScrollButtons(holder);
    m_buttons->setObjectName(QStringLiteral("scrollButtons"));
    row->addWidget(m_buttons);
    // The buttons show only while the bar is wider than the holder.
    m_buttons->attach(holder, m_scrollArea);
    connect(m_bar, &FilterSortBar::ensureWidgetVisible, m_scrollArea, &QScrollArea::ensureWidgetVisible);
}
