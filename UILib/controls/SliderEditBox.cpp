/*
 * Keeps a number, its text and its validator in step. Values pushed in go through setValue(),
 * which changes text and stored number without emitting valueChanged; keys and focus loss go
 * through adjustValue() or commitText(), which report the number. All of them clamp with
 * clampToRange(), whose limits are read back from the current validator, so the range is held in
 * one place. integerMode_ decides whether intValue_ or doubleValue_ counts, and the setters for
 * range and step switch it.
 */
#include "SliderEditBox.h"

#include "DoubleMaxValidator.h"
#include "RoundingIntValidator.h"

#include <QCoreApplication>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int roundHalfUp(double value)
{
    return int(std::floor(value + 0.5));
}

// As wide as " 999.99" in a label, measured once per process.
int labelWidth()
{
    // The temporary label is a widget, so the first box can only be made once the QApplication
    // exists.
    static const int width = QLabel(QStringLiteral(" 999.99")).sizeHint().width() + 2;
    return width;
}

// The keys whose release ends a step in keyReleaseEvent(); they match the ones that
// keyPressEvent() turns into steps.
bool isStepKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down ||
           key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

} // namespace

SliderEditBox::SliderEditBox(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("SliderLineEdit"));
    setAlignment(Qt::AlignRight);
    setFocusPolicy(Qt::StrongFocus);
    setMaximumWidth(fittedWidth());
    // Matches the initial intValue_ of 0: a later setValue(0) finds no difference and writes no
    // text.
    setText(QStringLiteral("0"));
    replaceValidator(new RoundingIntValidator(0, 100, this));
}

int SliderEditBox::fittedWidth()
{
    // The padding and border of the style sheet, QLineEdit's own 2 px a
    // side and the cursor: with the label's width alone, "-100.00" loses its
    // minus and first digit.
    ensurePolished();
    // The style is asked how much of a 200 px wide field is left for the text. If it leaves 188,
    // the frame is 12 plus the text margins plus 5 for the padding and the cursor.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int probe = 200;
    option.rect = QRect(0, 0, probe, 20);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins text = textMargins();
    const int frame = probe - contents.width() + text.left() + text.right() + 2 * 2 + 1;
    return std::max(labelWidth(), fontMetrics().horizontalAdvance(QStringLiteral("-100.00")) + frame);
}

bool SliderEditBox::isEditingShortcut(const QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Space)
        return true;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool bracketOrZ = key == Qt::Key_Z || key == Qt::Key_BracketLeft || key == Qt::Key_Backslash ||
                            key == Qt::Key_BracketRight;
    return bracketOrZ || (control && key == Qt::Key_Y);
}

// The box holds one validator at a time. A new one changes the limits for later clamping, but the
// text and the stored number stay as they are until the next set, step or commit.
void SliderEditBox::replaceValidator(QValidator* validator)
{
    delete validator_;
    validator_ = validator;
    setValidator(validator);
}

void SliderEditBox::setIntRange(int minimum, int maximum)
{
    integerMode_ = true;
    replaceValidator(new RoundingIntValidator(minimum, maximum, this));
}

void SliderEditBox::setDoubleRange(int decimals, double minimum, double maximum)
{
    decimals_ = decimals;
    integerMode_ = false;
    auto* validator = new DoubleMaxValidator(minimum, maximum, decimals, this);
    // format() writes a decimal point whatever the system's language, so the validator has to read
    // the C locale too. Standard notation keeps out exponents such as 1e3.
    validator->setLocale(QLocale::c());
    validator->setNotation(QDoubleValidator::StandardNotation);
    replaceValidator(validator);
}

QPair<double, double> SliderEditBox::range() const
{
    if (auto* ints = qobject_cast<const QIntValidator*>(validator_))
        return {double(ints->bottom()), double(ints->top())};
    if (auto* doubles = qobject_cast<const QDoubleValidator*>(validator_))
        return {doubles->bottom(), doubles->top()};
    return {0.0, 0.0};
}

// Whole numbers are rounded before they are clamped: in 0..100, 99.6 gives 100, and 100.7 gives
// 101 and then 100. The minimum must not exceed the maximum, as std::clamp requires.
double SliderEditBox::clampToRange(double value) const
{
    const QPair<double, double> bounds = range();
    if (integerMode_)
        return std::clamp(double(roundHalfUp(value)), double(roundHalfUp(bounds.first)),
                          double(roundHalfUp(bounds.second)));
    return std::clamp(value, bounds.first, bounds.second);
}

QString SliderEditBox::format(double value) const
{
    return integerMode_ ? QString::number(roundHalfUp(value)) : QString::number(value, 'f', decimals_);
}

void SliderEditBox::setValue(int value)
{
    const int clamped = int(clampToRange(value));
    // The number is stored only after its text was accepted; a refused text leaves both as they
    // were.
    if (clamped == intValue_ || !showText(clamped))
        return;
    intValue_ = clamped;
}

void SliderEditBox::setValue(double value)
{
    if (integerMode_) {
        setValue(roundHalfUp(value));
        return;
    }
    // NaN and infinity count as 0 and are then clamped, so in a range of 10..50 they show 10.
    const double clamped = clampToRange(std::isfinite(value) ? value : 0.0);
    if (clamped == doubleValue_ || !showText(clamped))
        return;
    doubleValue_ = clamped;
}

// validate() takes its text and position by reference, hence the local variables. Only an
// Acceptable text is shown; an Intermediate one is refused here, unlike in commitText().
bool SliderEditBox::showText(double value)
{
    QString text = format(value);
    int position = 0;
    if (validator_->validate(text, position) != QValidator::Acceptable)
        return false;
    setText(text);
    return true;
}

void SliderEditBox::setIntStep(int step)
{
    integerMode_ = true;
    intStep_ = step;
}

void SliderEditBox::setDoubleStep(double step)
{
    integerMode_ = false;
    doubleStep_ = step;
}

void SliderEditBox::commitText()
{
    // A text set without typing may still hold a comma for the point.
    QString input = DecimalPointValidator::withDecimalPoint(text());
    bool parsed = false;
    double number = 0.0;
    if (integerMode_) {
        // "12.6" fails as an integer, is read as 12.6 and becomes 13 in clampToRange(). A whole
        // number too large for an int has no point to fall back on and counts as no number.
        number = input.toInt(&parsed, 10);
        // A decimal typed into a whole-number field is rounded, not read
        // without its point.
        if (!parsed && input.contains(QLatin1Char('.'))) {
            number = input.toDouble(&parsed);
            // Clamping to the range rounds it; held in an int first.
            if (parsed && std::isfinite(number))
                number = std::clamp(number, -1e9, 1e9);
        }
    } else {
        number = input.toDouble(&parsed);
    }
    int position = 0;
    // Intermediate text passes as well, so that a number outside the range can be clamped: if the
    // validator calls 5 Intermediate for 10..100, it becomes 10.
    const bool usable = !input.isEmpty() && parsed && std::isfinite(number) &&
                        validator_->validate(input, position) != QValidator::Invalid;
    if (usable) {
        const double clamped = clampToRange(number);
        if (integerMode_) {
            const int value = int(clamped);
            const bool changed = value != intValue_;
            // Stored and shown before the signal goes out, so a slot that reads the box sees the
            // new number. Rewriting the text also tidies it: "007" becomes "7".
            intValue_ = value;
            setText(format(value));
            if (changed)
                emit valueChanged(value);
        } else {
            // The text holds fewer digits than the stored number may have. With 1.234 stored and
            // "1.23" shown, merely leaving the box differs by 0.004 and reports nothing.
            const bool changed = std::abs(clamped - doubleValue_) >= 0.01;
            doubleValue_ = clamped;
            setText(format(clamped));
            if (changed)
                emit valueChanged(clamped);
        }
    } else if (integerMode_) {
        setText(format(intValue_));
        emit valueChanged(intValue_);
    } else {
        setText(format(doubleValue_));
        emit valueChanged(doubleValue_);
    }
    deselect();
}

void SliderEditBox::adjustValue(int delta)
{
    if (!integerMode_) {
        adjustValue(double(delta));
        return;
    }
    // Steps start from the shown text, not the stored number, so typing 40 and pressing Up gives
    // 41 without a commit. Text that is no integer counts as 0. At an end of the range the
    // unchanged number is still emitted.
    const int value = int(clampToRange(text().toInt() + double(delta)));
    QString shown = format(value);
    int position = 0;
    if (validator_->validate(shown, position) != QValidator::Acceptable)
        return;
    setText(shown);
    // Stored as well: leaving the box afterwards must not report the same
    // value (and its undo step) a second time.
    intValue_ = value;
    emit valueChanged(value);
}

void SliderEditBox::adjustValue(double delta)
{
    if (integerMode_) {
        // step() returns a double, so the steps of an integer box arrive here too and are passed
        // on as whole numbers.
        adjustValue(roundHalfUp(delta));
        return;
    }
    bool parsed = false;
    double current = text().toDouble(&parsed);
    if (!parsed || !std::isfinite(current))
        current = 0.0;
    const double value = clampToRange(current + delta);
    QString shown = format(value);
    int position = 0;
    if (validator_->validate(shown, position) != QValidator::Acceptable)
        return;
    setText(shown);
    // Read back from the text so that the stored number is the shown one and errors don't add up
    // over many steps: 0.1 + 0.2 is stored as 0.3.
    doubleValue_ = shown.toDouble();
    emit valueChanged(doubleValue_);
}

void SliderEditBox::stepUp()
{
    adjustValue(step());
}

void SliderEditBox::stepDown()
{
    adjustValue(-step());
}

void SliderEditBox::pageUp()
{
    adjustValue(10 * step());
}

void SliderEditBox::pageDown()
{
    adjustValue(-10 * step());
}

void SliderEditBox::keyPressEvent(QKeyEvent* event)
{
    // The parent is the control and its parent the widget around it, which gets the shortcut
    // directly. Accepting the event afterwards keeps it from travelling up and arriving there a
    // second time.
    if (!event->isAutoRepeat() && isEditingShortcut(event)) {
        QWidget* parent = parentWidget();
        if (QWidget* grandparent = parent ? parent->parentWidget() : nullptr)
            QCoreApplication::sendEvent(grandparent, event);
        event->accept();
        return;
    }
    // Shift makes an arrow key move ten steps, as far as a page key: with a step of 0.1, by 1.0.
    const double factor = event->modifiers() & Qt::ShiftModifier ? 10.0 : 1.0;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commitText();
        return;
    case Qt::Key_Left:
    case Qt::Key_Down:
        adjustValue(-factor * step());
        return;
    case Qt::Key_Up:
    case Qt::Key_Right:
        adjustValue(factor * step());
        return;
    case Qt::Key_PageUp:
        pageUp();
        return;
    case Qt::Key_PageDown:
        pageDown();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void SliderEditBox::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    if (event->isAutoRepeat())
        return;
    // A held key changes the value many times but ends the editing once, at its real release. For
    // Return the press has already committed; losing the focus commits again and finds the number
    // unchanged.
    if (isStepKey(event->key()))
        emit editingFinished();
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        clearFocus();
}

void SliderEditBox::focusInEvent(QFocusEvent* event)
{
    // Delayed until the event loop runs again: a mouse press that gives the focus sets the cursor
    // afterwards and would clear a selection made now.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
    update();
    QLineEdit::focusInEvent(event);
}

void SliderEditBox::focusOutEvent(QFocusEvent* event)
{
    // Committed first, so that QLineEdit's own handling, which may emit editingFinished, finds the
    // clamped text.
    commitText();
    QLineEdit::focusOutEvent(event);
}
