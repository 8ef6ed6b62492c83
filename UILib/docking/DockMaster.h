#pragma once

#include "DockTypes.h"

#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QWidget>

class Dock;
class DockLatch;
class QMainWindow;
class QTimer;

// The central widget of a main window. Each side has a dock that slides out
// of the edge and a 15 px latch along the edge that holds it open; a centre
// widget takes the room they leave. A latched side stays open; an unlatched
// one opens when the pointer rests 500 ms on its latch and closes 500 ms
// after the pointer left latch and dock. Docks are kept within the room the
// window leaves them; a click at the window's edge toggles the latch there.
// Sides start hidden; their owners fill and show them.
class DockMaster : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kLatchThickness = 15;

    // Makes itself the window's central widget and watches the window's
    // hover and mouse events (the window must have hover events on).
    DockMaster(const QString& identifier, const QString& displayName, QMainWindow* window);
    ~DockMaster() override;

    const QString& identifier() const { return identifier_; }
    const QString& displayName() const { return displayName_; }

    Dock* dock(DockSide side) const { return docks_.value(side); }
    DockLatch* latch(DockSide side) const { return latches_.value(side); }
    // Saves the side's state for the old content and restores it for the
    // new; null removes the content (after saving).
    void setDockWidget(DockSide side, QWidget* widget);
    // Shows or hides the extension button of the side's dock.
    void setExtensionAvailable(DockSide side, bool available);
    // Shows the side's dock and its latch, or hides them.
    void deployDock(DockSide side, bool deployed);
    void setCenterWidget(QWidget* widget);
    QWidget* centerWidget() const { return centerWidget_; }
    QRect centerRect() const { return centerRect_; }
    void setDockVisible(DockSide side, bool visible);
    bool isDockVisible(DockSide side) const;
    void setDockResizable(DockSide side, bool resizable);
    bool isDockResizable(DockSide side) const;
    bool isLatched(DockSide side) const;
    int dockDimension(DockSide side) const;
    // Within the room the window leaves, but never below the dock's minimum.
    void setDockDimension(DockSide side, int dimension);
    // The master's extent less the opposite visible dock, the centre's
    // minimum and two latches; may be negative.
    int availableDockDimension(DockSide side) const;
    int dockMinimumDimension(DockSide side) const;
    int dockMaximumDimension(DockSide side) const;
    bool isHoverTracking() const { return hoverTracking_; }
    // Milliseconds the pointer rests before a dock opens or closes (500).
    void setHoverDelay(int milliseconds);

signals:
    void cornerTriggered(DockCorner corner, bool dismissOnHover);

public slots:
    // A hidden side is left alone.
    void toggleLatch(DockSide dockSide);
    // Releases every latched visible side; the next call latches them again
    // (every visible side when none was latched).
    void toggleLatches();
    void setDockActive(DockSide dockSide, bool active);

protected slots:
    void latchToggled(bool checked);
    void extensionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layoutDocks();
    void fitDocks();
    void updateHoverTracking();
    void handleHover(const QPoint& windowPosition);
    void handleEdgeRelease(const QPoint& windowPosition);
    QPoint clamped(const QPoint& position) const;
    int centerMinimum(DockSide side) const;

    QPointer<QMainWindow> window_;
    // The window as the filter sees it: events still come while the window
    // is half destroyed, when it is no QMainWindow any more.
    QPointer<QObject> watchedWindow_;
    QString identifier_;
    QString displayName_;
    QList<DockSide> sides_;
    QMap<DockSide, DockLatch*> latches_;
    QMap<DockSide, Dock*> docks_;
    bool restoring_ = false;
    QMap<DockSide, QTimer*> openTimers_;
    QMap<DockSide, QTimer*> closeTimers_;
    QSet<DockSide> rememberedLatches_;
    QPointer<QWidget> centerWidget_;
    QRect centerRect_;
    bool layoutPending_ = false;
    bool hoverTracking_ = false;
    QPoint pressPosition_{-1, -1};
};
