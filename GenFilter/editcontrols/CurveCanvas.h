#pragma once

#include <QPoint>
#include <QVariant>
#include <QWidget>

class ContextGrabber;
class ToneCurveData;

// Draws one channel of a tone curve with its control points and edits it
// with the mouse: a click adds or grabs a point, a drag moves it, dragging
// a middle point off the canvas removes it, and Delete removes the selected
// point while the canvas has the focus. With the focus the arrow keys move
// the selected point (Left and Right its input, Up and Down its output). The curve data belong to the
// control that shows the canvas.
class CurveCanvas : public QWidget
{
    Q_OBJECT

public:
    CurveCanvas(QWidget* parent, bool gray);

    void setData(ToneCurveData* data);
    ToneCurveData* data() const { return data_; }
    void setChannel(int channel);
    int channel() const { return channel_; }
    bool isDragging() const { return dragging_; }

    // A curve value's pixel, as it is drawn.
    QPoint toWidget(float u, float v) const;
    // The input of the point nearest p within the hit radius, or -1.
    float hitTest(QPoint p) const;

signals:
    void curveChanged();
    // The read-out for the spin boxes: a point's input and output, or the
    // values under the pointer (readOnly).
    void mouseMoved(float x, float y, bool selected, bool readOnly);
    void AddUndoStep(const QVariant& description);
    void selectionChanged(bool selected);

public slots:
    void updateDeleteContext();
    // The selected point's input or output typed on the 0..100 scale.
    void changeInput(double d);
    void changeOutput(double d);
    void deleteSelectedPoint();
    void onDeleteContextTriggered();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The event position in whole pixels, mirrored while the bars are flipped.
    QPoint pointerPosition(QPointF position) const;
    bool isInside(QPointF position) const;
    QPointF dragValue(QPoint p) const;
    float selected() const;
    void paintChannel(QPainter& painter, int channel);

    float hitRadius_ = 10.0f;
    ToneCurveData* data_ = nullptr;
    int channel_ = 0;
    int grabOffsetX_ = 0;
    int grabOffsetY_ = 0;
    bool dragging_ = false;
    QPoint lastCursorPos_;
    int cursorStep_ = 0;
    bool gray_ = false;
    bool grabbedEndPoint_ = false;
    // A point moved by keys since the last undo step.
    bool nudged_ = false;
    ContextGrabber* deleteGrabber_ = nullptr;
};
