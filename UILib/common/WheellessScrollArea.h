#pragma once

#include <QScrollArea>

// A scroll area the wheel does not scroll: the wheel reaches the widget
// around it.
class WheellessScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent* event) override;
};
