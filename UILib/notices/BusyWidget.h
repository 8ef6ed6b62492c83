#pragma once

#include <QWidget>

class QTimer;

// A small spinning mark that shows while work runs: start and stop it, and
// it appears after its delay and goes blank when stopped. It keeps its place
// in the layout either way, so nothing beside it moves.
class BusyWidget : public QWidget
{
    Q_OBJECT

public:
    BusyWidget(int delayMilliseconds, int iconHeight, QWidget* parent = nullptr);

    // True while waiting for the delay or spinning.
    bool isActive() const;
    bool isSpinning() const;
    int initialDelay() const;
    void setInitialDelay(int milliseconds);
    // Does nothing while already waiting or spinning.
    void start();
    void stop();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* delay_;
    QTimer* spin_;
    int iconHeight_;
    int step_ = 0;
};
