#pragma once

#include <QDoubleSpinBox>

// The number box of a curve point's input or output: two decimals, steps
// of 1 (10 with Shift), deaf to the wheel, and editing finished after a
// click or an arrow key, so each such change makes one undo step.
class DoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit DoubleSpinBox(QWidget* parent = nullptr);

    void stepBy(int steps) override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
