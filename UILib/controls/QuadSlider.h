#pragma once

#include "QuadHandleWidget.h"

// A range with soft edges on a line: range handles above a bar, feather
// handles below it, the bar light over the range and fading to dark at the
// feathers. It only shows values and turns the mouse and the wheel into
// requests; its owner decides and pushes the values back.
class QuadSlider : public QuadHandleWidget
{
    Q_OBJECT

public:
    explicit QuadSlider(QWidget* parent = nullptr);

    void setMinimum(double minimum);
    void setMaximum(double maximum);
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    double positionForValue(double value) const;
    double valueForPosition(double position) const;
    QRectF barRect() const;
    QuadHandle handleAt(const QPointF& point) const override;
    QSize sizeHint() const override;

protected:
    double valueAtPoint(const QPointF& point) const override { return valueForPosition(point.x()); }
    double shownValue(QuadHandle, double value) const override { return qBound(minimum_, value, maximum_); }
    void updateHoverCursor(const QPointF& point) override;
    double wheelUnit() const override { return 0.5; }
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF handleSize() const;

    double minimum_ = 0.0;
    double maximum_ = 100.0;
    int rowGap_ = 7;
};
