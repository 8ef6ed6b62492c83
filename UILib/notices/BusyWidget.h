#pragma once

#include <QWidget>

class QTimer;

// A small spinning mark that shows while work runs: start and stop it, and
// it appears after its delay and hides when stopped.
class BusyWidget : public QWidget
{
    Q_OBJECT

public:
    BusyWidget(int delayMilliseconds, int iconHeight, QWidget* parent = nullptr);

    bool isActive() const { return active_; }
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
    bool active_ = false;
};
