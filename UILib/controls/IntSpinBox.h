#pragma once

#include <QSpinBox>

// An integer spin box that never changes by the wheel (the panel around it
// scrolls instead), steps by ten with Shift, reports editingFinished after
// every finished interaction, and takes what was typed, clamped, when it
// loses the focus.
class IntSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit IntSpinBox(QWidget* parent = nullptr);

    void stepBy(int steps) override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
