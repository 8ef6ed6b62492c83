#pragma once

#include <QPointF>
#include <QWidget>

// A plain container that reports clicks, modifier clicks, double clicks and
// the start of a drag. Only the left button counts; Ctrl-click toggles and
// Shift-click extends, as selections do on the desktop.
class ClickableWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ClickableWidget(QWidget* parent = nullptr);

signals:
    void pressed();
    void released();
    void clicked();
    void toggleClicked();
    void extendClicked();
    void doubleClicked();
    void dragStarted(Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Draws the style's widget background, so style-sheet rules apply.
    void paintEvent(QPaintEvent* event) override;

private:
    // (0, 0): no press pending.
    QPointF pressPosition_;
    bool dragStarted_ = false;
    bool doubleClickPending_ = false;
};
