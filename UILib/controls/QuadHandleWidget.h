#pragma once

#include "QuadValues.h"

#include <QHash>
#include <QWidget>

class QTimer;

// What the quad slider and the quad wheel share: four handle values that
// only the owner changes, and the mouse and the wheel turned into requests.
// A press on a handle arms the widget and prepares a drag, the first move
// starts it and the release ends it (cancelled when a double-click came
// during the press); wheel turns are coalesced, three steps a unit.
class QuadHandleWidget : public QWidget
{
    Q_OBJECT

public:
    using QuadHandle = QuadValues::Handle;

    explicit QuadHandleWidget(QWidget* parent = nullptr);

    // A quiet NaN for a handle that holds no value.
    double value(QuadHandle handle) const;
    QuadValues quadValues() const;
    virtual QuadHandle handleAt(const QPointF& point) const = 0;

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
    // The value under a point, as a drag measures it.
    virtual double valueAtPoint(const QPointF& point) const = 0;
    // A stored value brought into the widget's range for its handle.
    virtual double shownValue(QuadHandle handle, double value) const = 0;
    // A dragged value as it is asked for.
    virtual double requestedValue(QuadHandle handle, double value) const { Q_UNUSED(handle) return value; }
    virtual void updateHoverCursor(const QPointF& point) = 0;
    // The value of three wheel steps.
    virtual double wheelUnit() const = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

    QHash<int, double> values_;

private:
    int dragged_ = 0;
    double grabOffset_ = 0.0;
    bool dragStarted_ = false;
    bool doubleClicked_ = false;
    int wheelTarget_ = 0;
    bool armed_ = false;
    int wheelAccumulator_ = 0;
    int wheelModifiers_ = 0;
    QTimer* wheelTimer_;
};
