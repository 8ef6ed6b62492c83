#pragma once

#include "QuadValues.h"

#include <QHash>
#include <QPixmap>
#include <QWidget>

class QTimer;

// A range with soft edges on a circle (hue): range handles bound the
// selected arc, feather handles its fall-offs, and what lies outside is
// greyed. It only shows values and turns the mouse and the wheel into
// requests; its owner decides and pushes the values back.
class QuadWheel : public QWidget
{
    Q_OBJECT

public:
    using QuadHandle = QuadValues::Handle;

    explicit QuadWheel(QWidget* parent = nullptr);

    double value(QuadHandle handle) const;
    QuadValues quadValues() const;
    void setPeriod(double period);
    double period() const { return period_; }
    // 0: an HSV hue wheel; 1: the CIELAB colour wheel; else none.
    void setBackgroundMode(int mode);
    int backgroundMode() const { return backgroundMode_; }
    void normalizeValue(QuadHandle handle, double& value) const;
    // The value and the distance from the centre of a point.
    void valueAt(const QPointF& point, double& value, double& distance) const;
    QuadHandle handleAt(const QPointF& point) const;
    QPoint centre() const;
    double radius() const;
    QSize sizeHint() const override { return QSize(60, 60); }
    // The pictures as drawn, for the tests and benchmarks.
    const QPixmap& overlay() const { return overlay_; }

signals:
    void dragStarted(QuadValues::Handle handle, Qt::KeyboardModifiers modifiers);
    void dragFinished(QuadValues::Handle handle);
    void dragCancelled(QuadValues::Handle handle);
    void doubleClicked(QuadValues::Handle handle);
    void valueChangeRequested(QuadValues::Handle handle, double value, Qt::KeyboardModifiers modifiers,
                              bool addUndoStep);
    void valueChanged(QuadValues::Handle handle, double value);

public slots:
    void setValue(QuadValues::Handle handle, double value);

protected slots:
    void processWheelEvent();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateHoverCursor(const QPointF& point);
    void refreshImages(int pixels, qreal ratio);

    double period_ = 100.0;
    int backgroundMode_ = 0;
    QHash<int, double> values_;
    int dragged_ = 0;
    double grabOffset_ = 0.0;
    bool dragStarted_ = false;
    bool doubleClicked_ = false;
    int wheelTarget_ = 0;
    bool armed_ = false;
    int wheelAccumulator_ = 0;
    int wheelModifiers_ = 0;
    QTimer* wheelTimer_;
    QPixmap background_;
    QPixmap overlay_;
    QHash<int, double> overlayValues_;
};
