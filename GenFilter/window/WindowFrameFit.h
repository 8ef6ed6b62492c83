#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

// Brings a top-level window's frame onto the area it was placed in once the
// window manager has drawn that frame. A window is placed by its frame's
// top-left and its own size, since the frame's borders are not known before
// the window is shown: a window given a whole screen, or stored at a size
// that filled one, then reaches past the screen by its title bar and borders.
// Nothing else is moved: a window the user left reaching past a screen's
// edge is smaller than the screen, and stays where it was. A minimum size
// that would hold the frame past the area is lowered to fit it.
class WindowFrameFit : public QObject
{
    Q_OBJECT

public:
    // Watches the window (not yet shown, or shown without a frame so far)
    // until its frame first appears; the watcher is a child of the window.
    static void keepOn(QWidget* window, const QRect& area);

    // The frame to give a window whose frame, with these borders, lies at
    // `frame`: on each axis where the frame is larger than `area` by no more
    // than its borders, the area's extent; elsewhere the frame's own.
    static QRect fitted(const QRect& frame, const QMargins& borders, const QRect& area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowFrameFit(QWidget* window, const QRect& area);

    QWidget* window_;
    QRect area_;
};
