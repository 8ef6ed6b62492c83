#pragma once

#include "ParameterControl.h"
#include "SliderDescription.h"
#include "SliderMapping.h"

class ClickableLabel;
class CustomSlider;
class QTimer;
class QVBoxLayout;
class SliderEditBox;

// The control of one numeric parameter: a label, a slider and an edit box.
// Values pushed in are shown and never emitted; the user's drags, typed
// values, steps and wheel turns leave as ValueChanged, and undo points as
// AddUndoStep(key). The slider maps values linearly or around a pivot, takes
// the wheel only while it has the focus, after a press, or (with the hover
// setting on) once the pointer has rested on it for 750 ms, and never a turn
// that continues a scroll of the panel; it resets to the registered default
// on a double-click, and can switch a second parameter while it is dragged
// with Alt held.
class SliderControl : public ParameterControl
{
    Q_OBJECT

public:
    SliderControl(int key, const SliderDescription& description, QWidget* parent = nullptr);
    // The widgets only: integer mode, values and positions 0..100.
    SliderControl(int key, const QString& label, const QString& toolTip, int labelWidth, QWidget* parent = nullptr);
    ~SliderControl() override;

    QVector<int> GetParameterKeys() const override { return {key_}; }
    // A registered key shows and emits its default; otherwise, with the
    // centred style disabled, resetRequested() asks the owner; otherwise the
    // slider moves to the fallback default.
    void ResetToDefaults() override;

    // Shows the value and emits it through ValueChanged (the slider moves
    // quietly); no undo step. For callers that expect the emission.
    void setValueQuietly(double value);
    // Shows the value in the edit box and on the slider and emits nothing.
    void showValue(double value);
    void setEditBoxValueQuietly(double value);
    void setSliderPositionQuietly(int position);
    double sliderValue() const;
    double currentValue() const { return currentValue_; }
    int positionForValue(double value) const;
    double valueForPosition(int position) const;

    // A new value range (the slider's positions stay); without keepValue the
    // control resets to its default.
    void setRange(bool keepValue, int decimals, double minimum, double maximum);
    void setSliderRange(double minimum, double maximum);
    void setPivot(double fraction, double value);
    void setFallbackDefault(double value);
    double fallbackDefault() const { return fallbackDefault_; }
    // The registered default of the key, else the fallback default.
    double defaultValue() const;
    void setStepSizes(double small, double normal, double large);
    double smallStep() const { return smallStep_; }
    double normalStep() const { return step_; }
    double largeStep() const { return largeStep_; }
    void setCenteredStyleDisabled(bool disabled);
    void setAltDragParameter(int key, int normalValue, int altValue);
    void setSignalsAltDragging(bool signalling);
    void setUndoOnAnyRelease(bool undo);
    // For the main window's key filter: true for a press or release of an
    // arrow key (a press steps the value).
    bool handleArrowKey(QKeyEvent* event);
    void setLabelText(const QString& text);
    QString labelText() const;
    void setControlToolTip(const QString& toolTip);
    double minimum() const { return mapping_.minimum; }
    double maximum() const { return mapping_.maximum; }
    int roundedMinimum() const;
    int roundedMaximum() const;
    QPair<double, double> editRange() const;
    void updateCenteredStyle();

    bool isHighlighted() const { return highlighted_; }
    CustomSlider* slider() const { return slider_; }
    SliderEditBox* editBox() const { return editBox_; }
    ClickableLabel* label() const { return label_; }
    // The control whose slider the pointer is over; null when none.
    static SliderControl* hoveredSlider();
    // Milliseconds the pointer rests before the wheel applies (750).
    void setHoverDelay(int milliseconds);

signals:
    void AddUndoStep(QVariant description);
    // Declared for the panels' connections; the control never emits them.
    void valueChanged(double val);
    void valueChanged(int val);
    void resetRequested();
    void mouseWentDown();
    void mouseWasReleased();
    void isAltDraggingChanged(bool isAltDragging);
    void processedWheelEvent();

public slots:
    void SetValueWithKey(int key, QVariant value) override;
    void setToDefault();
    void shortcutSmallStepUp();
    void shortcutSmallStepDown();
    void shortcutStepUp();
    void shortcutStepDown();
    void shortcutLargeStepUp();
    void shortcutLargeStepDown();
    void performSingleClick();
    void sliderWasDoubleClicked();

protected slots:
    void wheelEvent(QWheelEvent* event) override;
    void partialChange(const QString& text);
    void OnSliderValueChanged(int position);
    void EmitUndoStep();
    void SliderMouseDown(QMouseEvent* event);
    void SliderMouseUp(QMouseEvent* event);
    void onSpinBoxChanged(int value);
    void onSpinBoxChanged(double value);
    void hoverTimeout();

protected:
    virtual void emitValue(double value);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void build(const QString& label, const QString& toolTip, int labelWidth);
    void applyDescription(const SliderDescription& description);
    void highlightSlider();
    void unhighlightSlider();
    void startRest();
    bool takesWheel() const;
    void applyWheel();
    void startAltDrag(bool withAlt);
    void endAltDrag();
    void recordUndoStep();
    void recordPendingKeyStep();
    void adjustByStep(double step);
    void updateObjectNames();
    void applyPositionRange(double minimum, double maximum);

    int key_;
    double currentValue_ = 0.0;
    double undoValue_ = 0.0;
    // A value was reported since the last undo step.
    bool valueUnrecorded_ = false;
    // An arrow key on the control is stepping the box.
    bool steppingByKey_ = false;
    // An arrow key on the control changed the value; its release makes the
    // undo step.
    bool keyStepPending_ = false;
    CustomSlider* slider_ = nullptr;
    ClickableLabel* label_ = nullptr;
    SliderEditBox* editBox_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    SliderMapping mapping_;
    bool integerMode_ = true;
    double fallbackDefault_ = 0.0;
    int pressPosition_ = 0;
    bool undoOnAnyRelease_ = false;
    double smallStep_ = 1.0;
    double step_ = 5.0;
    double largeStep_ = 15.0;
    int wheelAccumulator_ = 0;
    int wheelModifiers_ = 0;
    QTimer* wheelTimer_ = nullptr;
    QTimer* hoverTimer_ = nullptr;
    // The wheel's turn count when the pointer last came to rest on the
    // slider, and when the slider was last highlighted.
    quint64 restTurn_ = 0;
    quint64 highlightTurn_ = 0;
    bool centeredStyleDisabled_ = false;
    int altKey_ = 0;
    int altNormalValue_ = 0;
    int altValue_ = 0;
    bool signalsAltDragging_ = false;
    bool altDragging_ = false;
    bool altFilterInstalled_ = false;
    bool highlighted_ = false;
    // -1: a single click's undo step is pending; 1: after a double-click.
    int clickState_ = 0;
};
