#pragma once

#include "QuadHandleWidget.h"

#include <QPixmap>

// A range with soft edges on a circle (hue): range handles bound the
// selected arc, feather handles its fall-offs, and what lies outside is
// greyed. It only shows values and turns the mouse and the wheel into
// requests; its owner decides and pushes the values back.
class QuadWheel : public QuadHandleWidget
{
    Q_OBJECT

public:
    explicit QuadWheel(QWidget* parent = nullptr);

    void setPeriod(double period);
    double period() const { return period_; }
    // 0: an HSV hue wheel; 1: the CIELAB colour wheel; else none.
    void setBackgroundMode(int mode);
    int backgroundMode() const { return backgroundMode_; }
    void normalizeValue(QuadHandle handle, double& value) const;
    // The value and the distance from the centre of a point.
    void valueAt(const QPointF& point, double& value, double& distance) const;
    QuadHandle handleAt(const QPointF& point) const override;
    QPoint centre() const;
    double radius() const;
    QSize sizeHint() const override { return QSize(60, 60); }
    // The pictures as drawn, for the tests and benchmarks.
    const QPixmap& overlay() const { return overlay_; }

protected:
    double valueAtPoint(const QPointF& point) const override;
    double shownValue(QuadHandle handle, double value) const override;
    double requestedValue(QuadHandle handle, double value) const override { return shownValue(handle, value); }
    void updateHoverCursor(const QPointF& point) override;
    double wheelUnit() const override { return 1.0; }
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshImages(int pixels, qreal ratio);

    double period_ = 100.0;
    int backgroundMode_ = 0;
    QPixmap background_;
    QPixmap overlay_;
    QHash<int, double> overlayValues_;
};
