#pragma once

#include "QuadValues.h"

#include <QHash>
#include <QWidget>

class QTimer;

// A range with soft edges on a line: range handles above a bar, feather
// handles below it, the bar light over the range and fading to dark at the
// feathers. It only shows values and turns the mouse and the wheel into
// requests; its owner decides and pushes the values back.
class QuadSlider : public QWidget
{
    Q_OBJECT

public:
    using QuadHandle = QuadValues::Handle;

    explicit QuadSlider(QWidget* parent = nullptr);

    // A quiet NaN for a handle that holds no value.
    double value(QuadHandle handle) const;
    const QHash<int, double>& values() const { return values_; }
    QuadValues quadValues() const;
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    double positionForValue(double value) const;
    double valueForPosition(double position) const;
    QRectF barRect() const;
    QuadHandle handleAt(const QPointF& point) const;
    QSize sizeHint() const override;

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
    QSizeF handleSize() const;
    void updateHoverCursor(const QPointF& point);

    double minimum_ = 0.0;
    double maximum_ = 100.0;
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
    int rowGap_ = 7;
};
