/*
 * Lays out a centre widget with a dock and a latch button on each of the four sides of a 5 x 5
 * grid. The constructor creates every dock, layout and latch and files them in maps keyed by side,
 * which the other methods look up without checking. Sizes take one of two paths: setDockDimension
 * clamps a request to the room available, and applyDimension records the value and fixes the
 * dock's width or height.
 */
#include "DockMaster.h"

#include <QGridLayout>
#include <QMainWindow>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Width of a left or right latch, height of a top or bottom one; availableDockDimension subtracts
// it twice.
constexpr int kLatchThickness = 15;
constexpr int kDefaultDimension = 250;
} // namespace

QString DockMaster::dockSideName(int side)
{
    switch (side) {
    case DockTop: return QStringLiteral("DockTop");
    case DockRight: return QStringLiteral("DockRight");
    case DockBottom: return QStringLiteral("DockBottom");
    case DockLeft: return QStringLiteral("DockLeft");
    default: return QString();
    }
}

QString DockMaster::dockCornerName(int corner)
{
    switch (corner) {
    case DockTopLeft: return QStringLiteral("DockTopLeft");
    case DockTopRight: return QStringLiteral("DockTopRight");
    case DockBottomRight: return QStringLiteral("DockBottomRight");
    case DockBottomLeft: return QStringLiteral("DockBottomLeft");
    case DockNone: return QStringLiteral("DockNone");
    default: return QString();
    }
}

QList<DockMaster::DockSide> DockMaster::dockSides()
{
    return {DockTop, DockBottom, DockRight, DockLeft};
}

QList<DockMaster::DockCorner> DockMaster::dockCorners()
{
    return {DockTopLeft, DockTopRight, DockBottomRight, DockBottomLeft};
}

DockMaster::DockSide DockMaster::opposite(DockSide side)
{
    switch (side) {
    case DockTop: return DockBottom;
    case DockBottom: return DockTop;
    case DockLeft: return DockRight;
    default: return DockLeft;
    }
}

// A non-null window takes ownership through setCentralWidget; with a null window the widget has no
// parent and the caller owns it.
DockMaster::DockMaster(const QString& identifier, const QString& displayName, QMainWindow* window)
    : QWidget(window), m_window(window), m_identifier(identifier), m_displayName(displayName)
{
    setObjectName(QStringLiteral("DockMaster-%1").arg(identifier));
    if (window)
        window->setCentralWidget(this);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_centerHolder = new QWidget(this);
    auto* centerLayout = new QVBoxLayout(m_centerHolder);
    centerLayout->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_centerHolder, 2, 2);
    // Row 2 and column 2 alone stretch, so extra space goes to the centre while latches and docks
    // keep their fixed thickness.
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(2, 1);

    // Cells of the latch and the dock of each side in the 5 x 5 grid.
    struct Place
    {
        DockSide side;
        int latchRow, latchColumn, dockRow, dockColumn;
    };
    // Read across row 2: left latch in column 0, left dock in 1, centre in 2, right dock in 3,
    // right latch in 4. The top and bottom docks share column 2 with the centre, so they span its
    // width and not the side docks'.
    const Place places[] = {{DockLeft, 2, 0, 2, 1}, {DockRight, 2, 4, 2, 3}, {DockTop, 0, 2, 1, 2},
                            {DockBottom, 4, 2, 3, 2}};
    for (const Place& place : places) {
        auto* dockWidget = new QWidget(this);
        dockWidget->setObjectName(QStringLiteral("Dock-%1-%2").arg(identifier, dockSideName(place.side)));
        auto* layout = new QVBoxLayout(dockWidget);
        layout->setContentsMargins(0, 0, 0, 0);
        dockWidget->hide();
        auto* latchButton = new QToolButton(this);
        latchButton->setObjectName(QStringLiteral("DockLatch-%1-%2").arg(identifier, dockSideName(place.side)));
        latchButton->setCheckable(true);
        latchButton->setChecked(true);
        latchButton->setAutoRaise(true);
        if (isVertical(place.side))
            latchButton->setFixedWidth(kLatchThickness);
        else
            latchButton->setFixedHeight(kLatchThickness);
        latchButton->setSizePolicy(isVertical(place.side) ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                                   isVertical(place.side) ? QSizePolicy::Expanding : QSizePolicy::Fixed);
        latchButton->hide();
        grid->addWidget(latchButton, place.latchRow, place.latchColumn);
        grid->addWidget(dockWidget, place.dockRow, place.dockColumn);
        m_docks.insert(place.side, dockWidget);
        m_dockLayouts.insert(place.side, layout);
        m_latches.insert(place.side, latchButton);
        // Must follow the map inserts, because applyDimension looks the dock up in m_docks. It
        // skips the clamping of setDockDimension, which would measure a window that has no final
        // size yet.
        applyDimension(place.side, kDefaultDimension);
    }
}

DockMaster::~DockMaster() = default;

void DockMaster::setDockWidget(DockSide side, QWidget* widget)
{
    QVBoxLayout* layout = m_dockLayouts.value(side);
    // takeAt hands over the layout item, so it is deleted here; that does not delete the widget,
    // which stays a hidden child of the dock.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget())
            old->hide();
        delete item;
    }
    if (widget) {
        widget->setParent(m_docks.value(side));
        layout->addWidget(widget);
        // setParent hides a widget, so it has to be shown again explicitly; it then appears
        // whenever its dock does.
        widget->show();
    }
}

void DockMaster::setCenterWidget(QWidget* widget)
{
    if (m_centerWidget)
        m_centerHolder->layout()->removeWidget(m_centerWidget);
    m_centerWidget = widget;
    if (widget) {
        widget->setParent(m_centerHolder);
        m_centerHolder->layout()->addWidget(widget);
        widget->show();
    }
}

void DockMaster::setDockVisible(DockSide side, bool visible)
{
    m_docks.value(side)->setVisible(visible);
    m_latches.value(side)->setVisible(visible);
}

bool DockMaster::isDockVisible(DockSide side) const
{
    // isVisibleTo asks whether the dock would show if this widget did, so the answer is right even
    // before the window is on screen.
    return m_docks.value(side)->isVisibleTo(this);
}

bool DockMaster::isLatched(DockSide side) const
{
    return m_latches.value(side)->isChecked();
}

void DockMaster::toggleLatch(DockMaster::DockSide dockSide)
{
    if (isDockVisible(dockSide))
        m_latches.value(dockSide)->toggle();
}

int DockMaster::dockDimension(DockSide side) const
{
    return m_dimensions.value(side);
}

int DockMaster::dockMinimumDimension(DockSide side) const
{
    // A widget without a layout reports an invalid, negative size hint; expandedTo raises it to
    // zero.
    const QSize minimum = m_docks.value(side)->minimumSizeHint().expandedTo(QSize(0, 0));
    return isVertical(side) ? minimum.width() : minimum.height();
}

// For a left dock in a master 1000 wide, with a visible right dock of 250 and a centre minimum of
// 300, this gives 1000 - 250 - 300 - 30 = 420. A hidden opposite dock counts as 0, and the result
// never drops below 0.
int DockMaster::availableDockDimension(DockSide side) const
{
    const DockSide other = opposite(side);
    const int extent = isVertical(side) ? width() : height();
    const int otherDock = isDockVisible(other) ? dockDimension(other) : 0;
    const QSize centerMinimum =
        m_centerWidget ? m_centerWidget->minimumSizeHint().expandedTo(QSize(0, 0)) : QSize(0, 0);
    const int center = isVertical(side) ? centerMinimum.width() : centerMinimum.height();
    return std::max(0, extent - otherDock - center - 2 * kLatchThickness);
}

void DockMaster::setDockDimension(DockSide side, int dimension)
{
    const int minimum = dockMinimumDimension(side);
    // std::clamp needs its lower bound not to exceed the upper. With a minimum of 200 and only 120
    // available, both bounds become 200, so the content's minimum wins over the room.
    const int maximum = std::max(minimum, availableDockDimension(side));
    applyDimension(side, std::clamp(dimension, minimum, maximum));
}

void DockMaster::applyDimension(DockSide side, int dimension)
{
    m_dimensions.insert(side, dimension);
    if (isVertical(side))
        m_docks.value(side)->setFixedWidth(dimension);
    else
        m_docks.value(side)->setFixedHeight(dimension);
}
