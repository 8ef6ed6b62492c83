#pragma once

#include <QLineEdit>
#include <QPair>

class QValidator;

// The small number field of a slider control (and of the rotation dial): it
// shows a value in its range, steps it with the arrow keys and commits what
// was typed on Return or when it loses the focus. Numbers are read in the C
// locale, a comma typed for the decimal point taken as the point, and
// clamped to the range; a text that is no number shows the stored value
// again. The editing shortcuts go to the widget around the control.
class SliderEditBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit SliderEditBox(QWidget* parent = nullptr);

    void setIntRange(int minimum, int maximum);
    void setDoubleRange(int decimals, double minimum, double maximum);
    // The validator's bottom and top.
    QPair<double, double> range() const;
    bool isIntegerMode() const { return integerMode_; }
    int decimals() const { return decimals_; }

    // Clamped; shown and stored when it differs from the stored value.
    void setValue(int value);
    void setValue(double value);
    int intValue() const { return intValue_; }
    double value() const { return integerMode_ ? intValue_ : doubleValue_; }
    // Also switch to integer or decimal mode.
    void setIntStep(int step);
    void setDoubleStep(double step);
    double step() const { return integerMode_ ? intStep_ : doubleStep_; }

    // Parses the text and emits valueChanged when the number differs from the
    // stored value (by 0.01 or more in decimal mode); else shows the stored
    // value and emits it.
    void commitText();
    // Moves the shown and stored number by a delta and emits valueChanged.
    void adjustValue(int delta);
    void adjustValue(double delta);
    void stepUp();
    void stepDown();
    void pageUp();
    void pageDown();

    // Space, and Y, Z, [, \ and ] with or without Ctrl (Y only with Ctrl):
    // the editing shortcuts that the widgets around the controls handle.
    static bool isEditingShortcut(const QKeyEvent* event);

signals:
    void valueChanged(int value);
    void valueChanged(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Wide enough to show the widest value of the panels, "-100.00", whole.
    int fittedWidth();
    QString format(double value) const;
    // Shows the value's text when the box's validator takes it.
    bool showText(double value);
    double clampToRange(double value) const;
    void replaceValidator(QValidator* validator);

    bool integerMode_ = true;
    int intValue_ = 0;
    double doubleValue_ = 65535.0;
    double doubleStep_ = 0.1;
    int intStep_ = 1;
    int decimals_ = 2;
    QValidator* validator_ = nullptr;
};
