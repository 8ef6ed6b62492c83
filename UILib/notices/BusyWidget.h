#pragma once

#include <QHash>
#include <QLabel>
#include <QPixmap>

class QTimer;

// A small spinning icon that shows while work runs: start and stop it, and
// it appears after its delay and goes blank when stopped. Its size is fixed
// at construction, so nothing beside it moves.
class BusyWidget : public QLabel
{
    Q_OBJECT

public:
    explicit BusyWidget(QWidget* parent = nullptr);

    // True while waiting for the delay or spinning.
    bool isActive() const;
    bool isSpinning() const;
    int initialDelay() const;
    int angle() const { return angle_; }

public slots:
    void setInitialDelay(int milliseconds);
    // Does nothing while already waiting or spinning.
    void start();
    void stop();
    void setActive(bool active);
    // Scales the icon to this height; the widget keeps its size.
    void setIconHeight(int height);

private slots:
    void stepAnimation();

private:
    QPixmap source_;
    QTimer* delay_;
    QTimer* spin_;
    int angle_ = 0;
    // Each angle is drawn once per busy spell; later turns only swap pixmaps.
    QHash<int, QPixmap> frames_;
};
