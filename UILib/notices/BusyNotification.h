#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;
class QTimer;

// The content of a notice for work under way ("Rendering"): the busy icon
// turning beside a message, for as long as the notice exists.
class BusyNotification : public QWidget
{
    Q_OBJECT

public:
    explicit BusyNotification(QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    int angle() const { return angle_; }

private slots:
    void stepBusyAnimation();

private:
    QLabel* spinner_;
    QLabel* message_;
    QPixmap source_;
    QTimer* timer_;
    int angle_ = 0;
};
