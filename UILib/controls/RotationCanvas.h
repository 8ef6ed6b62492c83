#pragma once

#include <QVariant>
#include <QWidget>

// A small dial the user turns by dragging: its angle in degrees grows
// counter-clockwise from the rightward direction. While a drag runs the dial
// takes every mouse move of the program; the release anywhere, Escape,
// leaving the program and the dial's end stop it.
class RotationCanvas : public QWidget
{
    Q_OBJECT

public:
    RotationCanvas(const QVariant& key, QWidget* parent = nullptr);
    ~RotationCanvas() override;

    int angle() const { return angle_; }
    void setAngle(int angle) { angle_ = angle; }
    bool isDragging() const { return dragging_; }
    // The dial's angle of a cursor position about a reference point; none
    // when the two are the same point.
    static bool angleAt(const QPointF& reference, const QPointF& cursor, int& angle);

signals:
    void newRotation(int angle);
    void sendUndoStep(const QVariant& key);

protected:
    virtual QPoint referencePoint() const;
    virtual void updateAngleFromCursor();
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void preparePainter(QPainter& painter) const;
    QPointF direction() const;
    static void drawKnob(QPainter& painter, const QPointF& end);

private:
    void endDrag(bool withUndoStep);

    int angle_ = 0;
    QVariant key_;
    bool dragging_ = false;
};
