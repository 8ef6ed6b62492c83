/*
 * Ties one parameter key to a slider, a number box and a label. The slider works in integer
 * positions, which mapping_ converts to values and back. A user's change from either widget
 * reaches emitValue, which sends ValueChanged and marks the value as unrecorded, while the other
 * widget is updated with its signals blocked so that the two do not answer each other. Undo steps
 * are sent separately: after a click's delay, on a box change, on a key's release or when the
 * focus goes. A static pointer shared by the instances tells which slider is hovered, and
 * highlighting depends on it.
 */
#include "SliderControl.h"

#include "Analytics.h"
#include "ClickableLabel.h"
#include "CustomSlider.h"
#include "ParameterRegistry.h"
#include "ParameterShownNames.h"
#include "SharedSettings.h"
#include "SliderEditBox.h"
#include "WheelGuard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// How long the pointer must rest before hoverTimeout considers a highlight; setHoverDelay changes
// it for one control.
constexpr int kHoverDelayMs = 750;
// The slider's integer positions: a decimal range with many decimals would
// otherwise pass the int range (and a slider that long helps nobody).
constexpr double kMaximumPositions = 1e6;

// Returned by reference so that the enter and leave handlers and the destructor can assign it. It
// is null while no slider is hovered.
SliderControl*& theHoveredSlider()
{
    static SliderControl* slider = nullptr;
    return slider;
}

// Halves go upwards on both sides of zero: 2.5 gives 3, -2.5 gives -2. The value must be finite
// and within the int range, since the cast is undefined otherwise.
int roundHalfUp(double value)
{
    return int(std::floor(value + 0.5));
}

bool isArrowKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

} // namespace

SliderControl* SliderControl::hoveredSlider()
{
    return theHoveredSlider();
}

SliderControl::SliderControl(int key, const SliderDescription& description, QWidget* parent)
    : ParameterControl(parent), key_(key)
{
    build(description.label, description.toolTip, description.labelWidth);
    applyDescription(description);
}

SliderControl::SliderControl(int key, const QString& label, const QString& toolTip, int labelWidth, QWidget* parent)
    : ParameterControl(parent), key_(key)
{
    build(label, toolTip, labelWidth);
    editBox_->setIntRange(0, 100);
    slider_->setRange(0, 100);
    setControlToolTip(toolTip);
}

SliderControl::~SliderControl()
{
    // The children go after this part of the control: a focus-out commit of
    // the edit box then must not reach its slots.
    if (editBox_)
        editBox_->blockSignals(true);
    if (slider_)
        slider_->blockSignals(true);
    // The static pointer outlives the control; left set, hoveredSlider() would hand out a
    // destroyed object.
    if (theHoveredSlider() == this)
        theHoveredSlider() = nullptr;
    if (altFilterInstalled_)
        qApp->removeEventFilter(this);
}

void SliderControl::build(const QString& label, const QString& toolTip, int labelWidth)
{
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    label_ = new ClickableLabel(label, this);
    label_->setObjectName(QStringLiteral("SliderLabel"));
    ParameterShownNames::set(key_, label);
    slider_ = new CustomSlider(Qt::Horizontal, this);
    editBox_ = new SliderEditBox(this);
    editBox_->setToolTip(toolTip);
    wheelTimer_ = new QTimer(this);
    wheelTimer_->setSingleShot(true);
    // A zero interval fires once the event loop has handled what is waiting, so a burst of wheel
    // events is summed into one applyWheel.
    wheelTimer_->setInterval(0);
    connect(wheelTimer_, &QTimer::timeout, this, &SliderControl::applyWheel);
    hoverTimer_ = new QTimer(this);
    hoverTimer_->setSingleShot(true);
    hoverTimer_->setInterval(kHoverDelayMs);
    connect(hoverTimer_, &QTimer::timeout, this, &SliderControl::hoverTimeout);

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 2, 0);
    layout_->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // Width 0 puts the label above the row, or hides it when empty. A positive width fixes the
    // label's width inside the row; a negative one puts it in the row at its natural width.
    if (labelWidth == 0) {
        if (!label.isEmpty()) {
            label_->setContentsMargins(0, 0, 0, 0);
            layout_->addWidget(label_);
        } else {
            label_->hide();
        }
    } else {
        if (labelWidth > 0) {
            label_->setMinimumWidth(labelWidth);
            label_->setMaximumWidth(labelWidth);
        }
        label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label_->setContentsMargins(0, 0, 6, 0);
        row->addWidget(label_);
        row->addSpacing(4);
    }
    row->addWidget(slider_);
    row->addSpacing(4);
    row->addWidget(editBox_);
    layout_->addLayout(row);
    slider_->setTickPosition(QSlider::TicksAbove);
    updateObjectNames();
    connect(this, &QObject::objectNameChanged, this,
            [this](const QString& name) { slider_->setObjectName(name + QStringLiteral("Slider")); });

    connect(label_, &ClickableLabel::clicked, this, [this] {
        if (theHoveredSlider() == this)
            highlightSlider();
    });
    connect(label_, &ClickableLabel::doubleClicked, this, &SliderControl::sliderWasDoubleClicked);
    connect(slider_, &CustomSlider::doubleClicked, this, &SliderControl::sliderWasDoubleClicked);
    connect(slider_, &CustomSlider::entered, this, [this] {
        theHoveredSlider() = this;
        if (!hoverTimer_->isActive())
            startRest();
    });
    // The pointer rests only once it stops: each move starts the count again.
    connect(slider_, &CustomSlider::pointerMoved, this, [this] {
        if (theHoveredSlider() == this && !highlighted_)
            startRest();
    });
    connect(slider_, &CustomSlider::left, this, [this] {
        // If the control itself holds the focus, this runs focusOutEvent, which records a click or
        // key step that is still waiting.
        clearFocus();
        if (theHoveredSlider() == this)
            theHoveredSlider() = nullptr;
        hoverTimer_->stop();
        unhighlightSlider();
    });
    connect(slider_, &QSlider::valueChanged, this, &SliderControl::OnSliderValueChanged);
    // While text is being typed only the slider follows; the value is sent when the box reports
    // valueChanged.
    connect(editBox_, &QLineEdit::textChanged, this, &SliderControl::partialChange);
    // The control's own press handling runs before the signal, so listeners find the press
    // position and the Alt state already set.
    connect(slider_, &CustomSlider::mouseWentDown, this, [this](QMouseEvent* event) {
        SliderMouseDown(event);
        emit mouseWentDown();
    });
    connect(slider_, &CustomSlider::mouseWasReleased, this, [this](QMouseEvent* event) {
        SliderMouseUp(event);
        emit mouseWasReleased();
    });
    // A value the box takes is a step of its own, except one an arrow key on
    // the control gave it: that key's release is the step.
    connect(editBox_, qOverload<int>(&SliderEditBox::valueChanged), this, [this](int value) {
        onSpinBoxChanged(value);
        if (!steppingByKey_)
            EmitUndoStep();
    });
    connect(editBox_, qOverload<double>(&SliderEditBox::valueChanged), this, [this](double value) {
        onSpinBoxChanged(value);
        if (!steppingByKey_)
            EmitUndoStep();
    });
}

void SliderControl::updateObjectNames()
{
    const ParameterRegistry& registry = ParameterRegistry::instance();
    if (key_ == 0 || !registry.contains(key_))
        return;
    const QString name = registry.parameterName(key_).replace(QLatin1Char(' '), QLatin1Char('_'));
    setObjectName(name + QStringLiteral("Control"));
    // This must follow the control's own renaming: once build has connected objectNameChanged,
    // that renaming gives the slider a name ending in "ControlSlider", which this line replaces.
    slider_->setObjectName(name + QStringLiteral("Slider"));
}

// The order matters: integerMode_ is set first because defaultValue reads it, and the mapping's
// ends come before updateCenteredStyle and setPivot, which both measure against them. The box is
// blocked while its range changes, so that an adjusted number is not taken for a user's change and
// made an undo step.
void SliderControl::applyDescription(const SliderDescription& description)
{
    integerMode_ = description.integerMode;
    if (integerMode_) {
        mapping_.minimum = roundHalfUp(description.minimum);
        mapping_.maximum = roundHalfUp(description.maximum);
        {
            const QSignalBlocker blocker(editBox_);
            editBox_->setIntRange(int(mapping_.minimum), int(mapping_.maximum));
        }
        updateCenteredStyle();
        applyPositionRange(description.minimum, description.maximum);
        editBox_->setIntStep(roundHalfUp(description.step));
    } else {
        mapping_.minimum = description.minimum;
        mapping_.maximum = description.maximum;
        {
            const QSignalBlocker blocker(editBox_);
            editBox_->setDoubleRange(description.decimals, description.minimum, description.maximum);
        }
        updateCenteredStyle();
        // One position stands for one unit of the last decimal: 0 to 1.5 with 2 decimals gives
        // positions 0 to 150, unless applyPositionRange has to shrink them.
        const double scale = std::pow(10.0, description.decimals);
        applyPositionRange(description.minimum * scale, description.maximum * scale);
        editBox_->setDoubleStep(description.step);
    }
    setPivot(description.pivotFraction, description.pivotValue);
    setLabelText(description.label);
    setControlToolTip(description.toolTip);
}

void SliderControl::applyPositionRange(double minimum, double maximum)
{
    // Both ends shrink by the same factor: 0 to 5,000,000 is multiplied by 0.2 and becomes 0 to
    // 1,000,000, so neighbouring positions then lie five original units apart.
    if (maximum - minimum > kMaximumPositions) {
        const double shrink = kMaximumPositions / (maximum - minimum);
        minimum *= shrink;
        maximum *= shrink;
    }
    // Half the int maximum on either side of zero keeps the distance between the two ends within
    // an int as well.
    const double limit = std::numeric_limits<int>::max() / 2.0;
    mapping_.positionMinimum = std::clamp(minimum, -limit, limit);
    mapping_.positionMaximum = std::clamp(maximum, -limit, limit);
    // A new range can move the slider's position, which would otherwise go out as a value the user
    // chose.
    const QSignalBlocker blocker(slider_);
    slider_->setRange(roundHalfUp(mapping_.positionMinimum), roundHalfUp(mapping_.positionMaximum));
}

void SliderControl::setSliderRange(double minimum, double maximum)
{
    applyPositionRange(minimum, maximum);
}

// Depends on the mapping's ends being set already. A fraction outside 0 to 1 becomes 0 and a value
// outside the range becomes the minimum, each on its own. The ends are sorted for the check
// because a range may run downwards.
void SliderControl::setPivot(double fraction, double value)
{
    mapping_.pivotFraction = fraction >= 0.0 && fraction <= 1.0 ? fraction : 0.0;
    const double low = std::min(mapping_.minimum, mapping_.maximum);
    const double high = std::max(mapping_.minimum, mapping_.maximum);
    mapping_.pivotValue = value >= low && value <= high ? value : mapping_.minimum;
}

// Switches the control to decimal mode and changes the value range only; the slider's positions
// are set through setSliderRange. Unless keepValue is set, the reset can send ValueChanged, but it
// records no undo step.
void SliderControl::setRange(bool keepValue, int decimals, double minimum, double maximum)
{
    mapping_.minimum = minimum;
    mapping_.maximum = maximum;
    {
        const QSignalBlocker blocker(editBox_);
        editBox_->setDoubleRange(decimals, minimum, maximum);
    }
    // Cleared before the two calls below, since both may read the default, which integer mode
    // would turn into a whole number.
    integerMode_ = false;
    updateCenteredStyle();
    if (!keepValue)
        ResetToDefaults();
}

int SliderControl::positionForValue(double value) const
{
    return mapping_.positionForValue(value);
}

double SliderControl::valueForPosition(int position) const
{
    return mapping_.valueForPosition(position);
}

double SliderControl::sliderValue() const
{
    return valueForPosition(slider_->value());
}

int SliderControl::roundedMinimum() const
{
    return roundHalfUp(mapping_.minimum);
}

int SliderControl::roundedMaximum() const
{
    return roundHalfUp(mapping_.maximum);
}

QPair<double, double> SliderControl::editRange() const
{
    return editBox_->range();
}

// A registered key's default wins; the fallback serves key 0 and keys the registry does not hold.
double SliderControl::defaultValue() const
{
    const ParameterRegistry& registry = ParameterRegistry::instance();
    if (key_ != 0 && registry.contains(key_)) {
        const QVariant value = registry.defaultValue(key_);
        return integerMode_ ? double(value.toInt()) : value.toDouble();
    }
    return fallbackDefault_;
}

void SliderControl::setFallbackDefault(double value)
{
    fallbackDefault_ = value;
    updateCenteredStyle();
}

void SliderControl::setCenteredStyleDisabled(bool disabled)
{
    // This flag has a second effect: for a key without a registry entry, ResetToDefaults then
    // emits resetRequested instead of moving the slider.
    centeredStyleDisabled_ = disabled;
    updateCenteredStyle();
}

void SliderControl::updateCenteredStyle()
{
    // Centred means that the default lies in the middle of the range: -100 to 100 with default 0
    // qualifies, 0 to 100 with default 0 does not. The tolerance absorbs floating-point error.
    const bool centred = !centeredStyleDisabled_ &&
                         std::abs(defaultValue() - (mapping_.minimum + mapping_.maximum) / 2.0) < 1e-6;
    slider_->setCentred(centred);
}

void SliderControl::setStepSizes(double small, double normal, double large)
{
    smallStep_ = small;
    step_ = normal;
    largeStep_ = large;
}

// While Alt is held in a drag, altValue is sent under this second key; normalValue follows when
// Alt or the mouse button is released. Key 0 turns this off.
void SliderControl::setAltDragParameter(int key, int normalValue, int altValue)
{
    altKey_ = key;
    altNormalValue_ = normalValue;
    altValue_ = altValue;
}

void SliderControl::setSignalsAltDragging(bool signalsDragging)
{
    signalsAltDragging_ = signalsDragging;
}

void SliderControl::setUndoOnAnyRelease(bool undo)
{
    undoOnAnyRelease_ = undo;
}

void SliderControl::setLabelText(const QString& text)
{
    label_->setText(text);
    // A step made with the slider is named as the slider is labelled.
    ParameterShownNames::set(key_, text);
}

QString SliderControl::labelText() const
{
    return label_->text();
}

void SliderControl::setControlToolTip(const QString& toolTip)
{
    setToolTip(toolTip);
    editBox_->setToolTip(toolTip);
}

void SliderControl::setHoverDelay(int milliseconds)
{
    hoverTimer_->setInterval(milliseconds);
}

// Takes a value from outside: both widgets are set with their signals blocked, so no ValueChanged
// goes back. undoValue_ becomes the value that a later double-click compares with the default.
void SliderControl::SetValueWithKey(int key, QVariant value)
{
    if (key != key_)
        return;
    const double shown = integerMode_ ? double(value.toInt()) : value.toDouble();
    showValue(shown);
    // The shown value is the edit's own: a reset from it is a change.
    currentValue_ = shown;
    undoValue_ = shown;
}

void SliderControl::showValue(double value)
{
    setSliderPositionQuietly(positionForValue(value));
    setEditBoxValueQuietly(value);
}

void SliderControl::setEditBoxValueQuietly(double value)
{
    const QSignalBlocker blocker(editBox_);
    // NaN and infinity cannot be cast to int, so integer mode shows 0 for them.
    if (integerMode_)
        editBox_->setValue(roundHalfUp(std::isfinite(value) ? value : 0.0));
    else
        editBox_->setValue(value);
}

void SliderControl::setSliderPositionQuietly(int position)
{
    const QSignalBlocker blocker(slider_);
    slider_->setValue(position);
}

// Quiet towards the box only: ValueChanged is still sent, but the box's own signal, and the undo
// step tied to it, are held back.
void SliderControl::setValueQuietly(double value)
{
    setEditBoxValueQuietly(value);
    onSpinBoxChanged(value);
}

void SliderControl::emitValue(double value)
{
    currentValue_ = value;
    valueUnrecorded_ = true;
    if (integerMode_)
        emit ValueChanged(key_, QVariant(roundHalfUp(value)));
    else
        emit ValueChanged(key_, QVariant(value));
}

void SliderControl::OnSliderValueChanged(int position)
{
    const double value = valueForPosition(position);
    {
        // An unblocked box would send the value again and make an undo step for every position
        // passed in a drag. Its textChanged would also move the slider through partialChange.
        const QSignalBlocker boxBlocker(editBox_);
        const QSignalBlocker sliderBlocker(slider_);
        if (integerMode_)
            editBox_->setValue(roundHalfUp(value));
        else
            editBox_->setValue(value);
    }
    emitValue(value);
}

void SliderControl::partialChange(const QString& text)
{
    // Text that is not a number, such as a lone minus sign, reads as 0, so the slider goes to the
    // position for 0 meanwhile.
    setSliderPositionQuietly(positionForValue(text.toDouble()));
}

void SliderControl::onSpinBoxChanged(int value)
{
    emitValue(value);
    setSliderPositionQuietly(positionForValue(value));
}

void SliderControl::onSpinBoxChanged(double value)
{
    emitValue(value);
    // The slider moves with its signals blocked; otherwise OnSliderValueChanged would replace the
    // typed value with the one its integer position stands for.
    setSliderPositionQuietly(positionForValue(value));
}

// Records no undo step; that is left to the callers that want one. A registered key sends its
// default even if it is already shown.
void SliderControl::ResetToDefaults()
{
    const ParameterRegistry& registry = ParameterRegistry::instance();
    if (key_ != 0 && registry.contains(key_)) {
        const double value = defaultValue();
        setEditBoxValueQuietly(value);
        onSpinBoxChanged(value);
    } else if (centeredStyleDisabled_) {
        emit resetRequested();
    } else {
        // The slider is deliberately not blocked here: its valueChanged fills the box and sends
        // the value. If the position is already right, nothing is sent.
        slider_->setValue(positionForValue(fallbackDefault_));
    }
}

void SliderControl::setToDefault()
{
    ResetToDefaults();
}

void SliderControl::recordUndoStep()
{
    // The flags are cleared before the signal, so a key release or loss of focus that follows does
    // not record the same change twice.
    undoValue_ = currentValue_;
    valueUnrecorded_ = false;
    keyStepPending_ = false;
    emit AddUndoStep(QVariant(key_));
}

// Adds a usage event for registered keys to the plain recordUndoStep, which key releases call
// directly. The step is recorded whether or not there is an Analytics instance.
void SliderControl::EmitUndoStep()
{
    const ParameterRegistry& registry = ParameterRegistry::instance();
    if (key_ != 0 && registry.contains(key_)) {
        if (Analytics* analytics = Analytics::instance())
            analytics->trackEvent(QStringLiteral("Slider Parameter"), registry.parameterName(key_));
    }
    recordUndoStep();
}

// Works through the box. steppingByKey_ is not set here, so a change the box reports becomes an
// undo step at once.
void SliderControl::adjustByStep(double step)
{
    if (isEnabled())
        editBox_->adjustValue(step);
}

void SliderControl::shortcutSmallStepUp()
{
    adjustByStep(smallStep_);
}

void SliderControl::shortcutSmallStepDown()
{
    adjustByStep(-smallStep_);
}

void SliderControl::shortcutStepUp()
{
    adjustByStep(step_);
}

void SliderControl::shortcutStepDown()
{
    adjustByStep(-step_);
}

void SliderControl::shortcutLargeStepUp()
{
    adjustByStep(largeStep_);
}

void SliderControl::shortcutLargeStepDown()
{
    adjustByStep(-largeStep_);
}

void SliderControl::SliderMouseDown(QMouseEvent* event)
{
    startAltDrag(event->modifiers() & Qt::AltModifier);
    // -1 means a press whose undo step is still undecided, 1 a double-click that has dealt with
    // its own step, and 0 nothing pending.
    clickState_ = -1;
    pressPosition_ = slider_->value();
    highlightSlider();
}

void SliderControl::SliderMouseUp(QMouseEvent*)
{
    const QSignalBlocker sliderBlocker(slider_);
    const QSignalBlocker boxBlocker(editBox_);
    // The step waits half the double-click interval. A double-click or a loss of focus in that
    // time changes clickState_, and performSingleClick then records nothing. The timer is bound to
    // this control, so it does not fire after the control is gone.
    if (slider_->value() != pressPosition_ || undoOnAnyRelease_)
        QTimer::singleShot(QApplication::doubleClickInterval() / 2, this, &SliderControl::performSingleClick);
    else if (clickState_ == -1)
        // A click that changed nothing leaves no undo step pending, not even
        // for the focus to take away.
        clickState_ = 0;
    endAltDrag();
}

void SliderControl::performSingleClick()
{
    if (clickState_ == -1)
        EmitUndoStep();
    clickState_ = 0;
}

void SliderControl::sliderWasDoubleClicked()
{
    clickState_ = 1;
    // Read before the reset, because a listener to ValueChanged may call SetValueWithKey, which
    // overwrites undoValue_. With 30 at the last step and a default of 0 a step is made; with 0 at
    // the last step none is.
    const double undo = undoValue_;
    const double fallback = defaultValue();
    ResetToDefaults();
    if (undo != fallback || std::isnan(undo) || std::isnan(fallback))
        EmitUndoStep();
}

void SliderControl::mouseDoubleClickEvent(QMouseEvent*)
{
    ResetToDefaults();
    recordUndoStep();
}

void SliderControl::focusInEvent(QFocusEvent*) {}

void SliderControl::focusOutEvent(QFocusEvent* event)
{
    // A click's step is made now instead of by its timer, and the zero below stops the timer from
    // making a second one. EmitUndoStep also clears keyStepPending_, so recordPendingKeyStep does
    // not repeat it.
    if (clickState_ == -1)
        EmitUndoStep();
    clickState_ = 0;
    recordPendingKeyStep();
    ParameterControl::focusOutEvent(event);
}

void SliderControl::recordPendingKeyStep()
{
    // The key's release goes elsewhere now (another control, a dialog, the
    // next window, whose activation takes the focus too): the step it would
    // have made is made here, so that the change does not merge into the
    // next one.
    if (keyStepPending_)
        recordUndoStep();
}

void SliderControl::startRest()
{
    restTurn_ = WheelGuard::turnCount();
    hoverTimer_->start();
}

void SliderControl::hoverTimeout()
{
    if (theHoveredSlider() != this)
        return;
    // A slider that a scroll brought under a still pointer was not rested on.
    if (WheelGuard::scrolledSince(restTurn_))
        return;
    // The setting is read at each timeout, so switching it takes effect without rebuilding the
    // control.
    SharedSettings settings;
    settings.beginGroup(QLatin1String(SettingsKey::FilterDialog));
    if (settings.value(QLatin1String(SettingsKey::HoverSliderToAdjustEnabled), SettingsKey::HoverSliderToAdjustDefault)
            .toBool())
        highlightSlider();
}

void SliderControl::highlightSlider()
{
    // Renewed even when the highlight is already on: a press on the slider after a scroll makes
    // takesWheel accept the wheel again.
    highlightTurn_ = WheelGuard::turnCount();
    if (highlighted_)
        return;
    highlighted_ = true;
    slider_->setProperty("FocusedSlider", true);
    // A style sheet rule that depends on a property is not applied again when the property
    // changes; unpolish and polish force it.
    slider_->style()->unpolish(slider_);
    slider_->style()->polish(slider_);
}

void SliderControl::unhighlightSlider()
{
    if (!highlighted_)
        return;
    highlighted_ = false;
    slider_->setProperty("FocusedSlider", false);
    slider_->style()->unpolish(slider_);
    slider_->style()->polish(slider_);
}

// The pointer must be over the slider or its label in either case. After that, focus within the
// control is enough; without it the slider must be the hovered one, with a highlight no older than
// the last scroll.
bool SliderControl::takesWheel() const
{
    if (WheelGuard::continuesScroll())
        return false;
    const bool underMouse = slider_->testAttribute(Qt::WA_UnderMouse) || label_->testAttribute(Qt::WA_UnderMouse);
    if (!underMouse)
        return false;
    if (WheelGuard::hasFocusWithin(this))
        return true;
    // A scroll since the highlight came moved the slider from under the
    // pointer, though no leave may have told it so.
    return theHoveredSlider() == this && highlighted_ && !WheelGuard::scrolledBefore(highlightTurn_);
}

void SliderControl::wheelEvent(QWheelEvent* event)
{
    if (!takesWheel()) {
        // An ignored wheel event passes on to the parent widget, so an enclosing scroll area can
        // still scroll.
        event->ignore();
        return;
    }
    WheelGuard::noteTaken();
    int delta = event->angleDelta().y();
    // Qt can report a wheel turned with Alt held as horizontal movement, so the x part counts when
    // a modifier is down.
    if (delta == 0)
        delta = event->modifiers() != Qt::NoModifier ? event->angleDelta().x() : 0;
    // Three units make one step. A notch of 120 with three scroll lines gives 120 * 3 / 120 = 3; a
    // fine touchpad delta of 10 gives 10 / 3 = 3.
    if (delta % 40 != 0)
        delta /= 3;
    else
        delta = delta * QApplication::wheelScrollLines() / 120;
    // Natural scrolling reaches us as already inverted deltas.
    wheelAccumulator_ += event->inverted() ? -delta : delta;
    wheelModifiers_ = int(event->modifiers());
    if (!wheelTimer_->isActive())
        wheelTimer_->start();
    event->accept();
}

void SliderControl::applyWheel()
{
    const int amount = wheelAccumulator_;
    if (amount == 0)
        wheelModifiers_ = 0;
    // One or two units are too few for a step and stay in the accumulator for the next wheel
    // event.
    if (!isEnabled() || (amount >= -2 && amount <= 2))
        return;
    double step = step_;
    // The modifiers must match exactly: Alt and Shift together use the normal step.
    if (wheelModifiers_ == int(Qt::AltModifier))
        step = smallStep_;
    else if (wheelModifiers_ == int(Qt::ShiftModifier))
        step = largeStep_;
    editBox_->adjustValue((amount / 3) * step);
    emit processedWheelEvent();
    // Division truncates towards zero, so the rest keeps its sign: 7 gives two steps and leaves 1,
    // -7 gives two steps back and leaves -1.
    wheelAccumulator_ = amount % 3;
    wheelModifiers_ = 0;
}

void SliderControl::startAltDrag(bool withAlt)
{
    if (altKey_ == 0 && !signalsAltDragging_)
        return;
    // The filter goes on the whole application even when Alt is not down yet, so that Alt pressed
    // later in the drag is noticed wherever the keyboard focus is.
    if (!altFilterInstalled_) {
        qApp->installEventFilter(this);
        altFilterInstalled_ = true;
    }
    if (withAlt && !altDragging_) {
        altDragging_ = true;
        if (signalsAltDragging_)
            emit isAltDraggingChanged(true);
        if (altKey_ != 0)
            emit ValueChanged(altKey_, QVariant(altValue_));
    }
}

void SliderControl::endAltDrag()
{
    if (altFilterInstalled_) {
        qApp->removeEventFilter(this);
        altFilterInstalled_ = false;
    }
    if (!altDragging_)
        return;
    // The reverse of the start: the normal value goes out before the end of Alt-dragging is
    // announced, so listeners get both values while the state is still on.
    if (altKey_ != 0)
        emit ValueChanged(altKey_, QVariant(altNormalValue_));
    altDragging_ = false;
    if (signalsAltDragging_)
        emit isAltDraggingChanged(false);
}

bool SliderControl::eventFilter(QObject* watched, QEvent* event)
{
    // Keys are only watched here, and the base class decides the result. One key event can pass
    // the filter several times on its way up the parents; altDragging_ lets only the first pass
    // count.
    if (altFilterInstalled_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Alt) {
            if (event->type() == QEvent::KeyPress && !altDragging_) {
                startAltDrag(true);
            } else if (event->type() == QEvent::KeyRelease && altDragging_) {
                // Unlike endAltDrag this leaves the filter installed, since the mouse drag goes on
                // and Alt may be pressed again.
                if (altKey_ != 0)
                    emit ValueChanged(altKey_, QVariant(altNormalValue_));
                altDragging_ = false;
                if (signalsAltDragging_)
                    emit isAltDraggingChanged(false);
            }
        }
    }
    return ParameterControl::eventFilter(watched, event);
}

void SliderControl::keyPressEvent(QKeyEvent* event)
{
    if (!event->isAutoRepeat() && SliderEditBox::isEditingShortcut(event)) {
        QWidget* parent = parentWidget();
        // The shortcut goes straight to the grandparent, past the parent. Accepting it afterwards
        // stops normal propagation from delivering it a second time.
        if (QWidget* grandparent = parent ? parent->parentWidget() : nullptr)
            QCoreApplication::sendEvent(grandparent, event);
        event->accept();
        return;
    }
    const double factor = event->modifiers() & Qt::ShiftModifier ? 10.0 : 1.0;
    const double boxStep = editBox_->step();
    const auto stepByKey = [this](double delta) {
        // While the flag is set, the box's valueChanged handler sends the value but makes no undo
        // step. A key held for twenty repeats thus ends in one step on release. The rollback
        // restores the flag on leaving the lambda.
        const QScopedValueRollback<bool> byKey(steppingByKey_, true);
        editBox_->adjustValue(delta);
        keyStepPending_ = keyStepPending_ || valueUnrecorded_;
    };
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        stepByKey(-factor * boxStep);
        return;
    case Qt::Key_Up:
    case Qt::Key_Right:
        stepByKey(factor * boxStep);
        return;
    default:
        ParameterControl::keyPressEvent(event);
    }
}

void SliderControl::keyReleaseEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Some platforms send a release with each auto-repeat; those are passed over so that the step
    // waits for the real one.
    if (!event->isAutoRepeat() && (isArrowKey(key) || key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
        // The release of a key in the box comes here too, after the box made
        // its step: only a value that no step holds yet makes one.
        if (valueUnrecorded_)
            recordUndoStep();
        return;
    }
    ParameterControl::keyReleaseEvent(event);
}

bool SliderControl::handleArrowKey(QKeyEvent* event)
{
    if (!isArrowKey(event->key()))
        return false;
    // A release is reported as handled but does nothing, because each press has already gone
    // through adjustByStep, where a change makes its own undo step.
    if (event->type() == QEvent::KeyRelease)
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    // Arrow keys carry the keypad modifier on macOS; left in, it would make the exact comparisons
    // with Alt and Shift fail.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    double step = step_;
    if (modifiers == Qt::AltModifier)
        step = smallStep_;
    else if (modifiers == Qt::ShiftModifier)
        step = largeStep_;
    const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_Right;
    adjustByStep(up ? step : -step);
    return true;
}
