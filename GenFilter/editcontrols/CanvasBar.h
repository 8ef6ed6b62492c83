#pragma once

#include <QWidget>

// The brightness strip beside a curve canvas: black to white along the
// input (a bar wider than high) or the output. A click on any bar flips
// every bar and canvas of the process.
class CanvasBar : public QWidget
{
    Q_OBJECT

public:
    explicit CanvasBar(QWidget* parent = nullptr);

    // Shared by every bar and canvas; false again whenever a bar is made.
    static bool flipped;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
