#pragma once

#include <QWidget>

class QLabel;
class QTimer;

// The content of a notice for work under way ("Rendering"): a turning
// indicator beside a text. This form steps a drawn indicator; the animated
// image of the program's notices comes with them.
class BusyNotification : public QWidget
{
    Q_OBJECT

public:
    explicit BusyNotification(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

private:
    void step();

    QLabel* indicator_;
    QLabel* label_;
    QTimer* timer_;
    int frame_ = 0;
};
