#pragma once

#include "DockTypes.h"

#include <QWidget>

class QTimer;
class QToolButton;

// The 15 px strip along a window edge. Its checkable latch button holds the
// side's dock open; on the left and right latches two corner buttons ask for
// corner navigation, by a click or by resting the pointer on them for
// 500 ms. Its checked state is kept ("DockLatch-<master><side>"); a side
// without one starts latched.
class DockLatch : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kThickness = 15;

    // parent: the dock master, whose identifier names the latch.
    DockLatch(DockSide side, QWidget* parent);

    DockSide dockSide() const { return side_; }
    QToolButton* latchButton() const { return latchButton_; }
    QToolButton* topButton() const { return topButton_; }
    QToolButton* bottomButton() const { return bottomButton_; }
    bool isActive() const { return active_; }
    void setActive(bool active);
    DockCorner pendingCorner() const { return pendingCorner_; }
    void saveState();
    void restoreState();

signals:
    void toggled(bool checked);
    void cornerTriggered(DockCorner corner, bool dismissOnHover);

protected slots:
    void onHoverTimeout();
    void onTopBottomClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* makeCornerButton(const char* name, DockCorner corner);
    void disarmLater();

    DockSide side_;
    bool active_ = false;
    QToolButton* topButton_ = nullptr;
    QToolButton* latchButton_ = nullptr;
    QToolButton* bottomButton_ = nullptr;
    QTimer* hoverTimer_;
    DockCorner pendingCorner_ = DockNone;
};
