#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class QMainWindow;
class QToolButton;
class QVBoxLayout;

// The central widget of a main window: a dock on each of the four sides,
// each with a latch along the window edge that holds it open, and a centre
// widget in the room the docks leave. Docks start hidden; their owners fill
// and show them.
//
// This form places the docks in a plain grid: a dock whose latch is released
// stays where it is (no sliding open on hover yet), and the dimension of a
// dock is the fixed width or height it was last given.
class DockMaster : public QWidget
{
    Q_OBJECT

public:
    enum DockSide
    {
        DockTop = 0,
        DockRight = 1,
        DockBottom = 2,
        DockLeft = 3
    };
    Q_ENUM(DockSide)
    enum DockCorner
    {
        DockTopLeft = 0,
        DockTopRight = 1,
        DockBottomRight = 2,
        DockBottomLeft = 3,
        DockNone = 4
    };
    Q_ENUM(DockCorner)

    // Null text for any other value.
    static QString dockSideName(int side);
    static QString dockCornerName(int corner);
    // Top, Bottom, Right, Left.
    static QList<DockSide> dockSides();
    // The four real corners in value order.
    static QList<DockCorner> dockCorners();

    // Makes itself the window's central widget.
    DockMaster(const QString& identifier, const QString& displayName, QMainWindow* window);
    ~DockMaster() override;

    QString identifier() const { return m_identifier; }
    QString displayName() const { return m_displayName; }

    // The side's dock, the parent of its content.
    QWidget* dock(DockSide side) const { return m_docks.value(side); }
    // Replaces the side's content (null removes it).
    void setDockWidget(DockSide side, QWidget* widget);
    void setCenterWidget(QWidget* widget);
    void setDockVisible(DockSide side, bool visible);
    bool isDockVisible(DockSide side) const;
    bool isLatched(DockSide side) const;
    QToolButton* latch(DockSide side) const { return m_latches.value(side); }

    // The width of a left or right dock, the height of a top or bottom one.
    int dockDimension(DockSide side) const;
    // Clamped between the dock's minimum and the room the window leaves.
    void setDockDimension(DockSide side, int dimension);
    // The room the window leaves for the side: the master's extent less the
    // opposite dock, the centre's minimum and two latch thicknesses.
    int availableDockDimension(DockSide side) const;
    int dockMinimumDimension(DockSide side) const;

public slots:
    // Toggles the latch of a visible side; a hidden side is left alone.
    void toggleLatch(DockMaster::DockSide dockSide);

private:
    static bool isVertical(DockSide side) { return side == DockLeft || side == DockRight; }
    static DockSide opposite(DockSide side);
    void applyDimension(DockSide side, int dimension);

    QMainWindow* m_window;
    QString m_identifier;
    QString m_displayName;
    QMap<DockSide, QWidget*> m_docks;
    QMap<DockSide, QVBoxLayout*> m_dockLayouts;
    QMap<DockSide, QToolButton*> m_latches;
    QMap<DockSide, int> m_dimensions;
    QWidget* m_centerHolder = nullptr;
    QWidget* m_centerWidget = nullptr;
};
