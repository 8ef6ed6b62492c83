/*
 * Turns picks from the button into "x y" text reported through ValueChanged, and reads such text
 * back into x_ and y_ when a value is pushed in. The button's signals drive the slots: a selected
 * or default position is reported as a new value, while save and restore carry one text in
 * lastValue_ from the start of a trial to its undoing. Hover and picking signals are passed on
 * unchanged. setPosition, setDefaultPosition and restoreLastValue just emit and leave x_ and y_
 * alone; SetValueWithKey and setCenter write them.
 */
#include "VignetteCenterControl.h"

#include "CenterPickButton.h"
#include "EditWindowServices.h"
#include "ParsePointText.h"

#include <QHBoxLayout>
#include <QLabel>

VignetteCenterControl::VignetteCenterControl(int key, EditWindowServices* window, const QString& label,
                                             const QString& toolTip, int labelWidth, QWidget* parent)
    : ParameterControl(parent), window_(window), key_(key)
{
    // The label and its button sit together in the middle of the row; the
    // label explains the button too.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignHCenter);
    auto* text = new QLabel(label, this);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setToolTip(toolTip);
    if (labelWidth != 0)
        text->setFixedWidth(labelWidth);
    button_ = new CenterPickButton(this);
    button_->setToolTip(toolTip);
    layout->addWidget(text);
    layout->addWidget(button_);
    connect(button_, &CenterPickButton::pickingCenterChanged, this, &VignetteCenterControl::pickingCenterChanged);
    connect(button_, &CenterPickButton::positionSelected, this, &VignetteCenterControl::setPosition);
    connect(button_, &CenterPickButton::resetToDefaultPosition, this, &VignetteCenterControl::setDefaultPosition);
    connect(button_, &CenterPickButton::SaveLastValue, this, &VignetteCenterControl::saveLastValue);
    connect(button_, &CenterPickButton::RestoreLastValue, this, &VignetteCenterControl::restoreLastValue);
    connect(button_, &CenterPickButton::hoverEnter, this, &VignetteCenterControl::hoverEnterCenterControl);
    connect(button_, &CenterPickButton::hoverLeave, this, &VignetteCenterControl::hoverLeaveCenterControl);
}

void VignetteCenterControl::SetValueWithKey(int key, QVariant value)
{
    // Nothing is emitted for a pushed value, so a push cannot come back as a change from this
    // control.
    if (key != key_)
        return;
    // Read as the render reads it: a centre off the image is kept.
    const QPointF centre = parsePointText(value.toString());
    x_ = float(centre.x());
    y_ = float(centre.y());
}

void VignetteCenterControl::setCenter(float x, float y)
{
    // A pick is held inside the image, unlike a pushed value: (1.2, -0.1) becomes (1, 0) and is
    // reported as "1 0".
    x_ = qBound(0.0f, x, 1.0f);
    y_ = qBound(0.0f, y, 1.0f);
    emit ValueChanged(key_, QStringLiteral("%1 %2").arg(double(x_)).arg(double(y_)));
    emit AddUndoStep(QVariant(key_));
}

QString VignetteCenterControl::pointText(double x, double y)
{
    return QStringLiteral("%1 %2").arg(x).arg(y);
}

void VignetteCenterControl::setPosition(const QPoint& globalPos, bool commit)
{
    // The window given at construction wins; otherwise the installed one is looked up anew at each
    // call.
    EditWindowServices* window = window_ ? window_ : EditWindowServices::installed();
    // Without a window the same (-1, -1) is used, so the check below yields the middle. Both parts
    // must match: (-1, 0.4) is reported as it is.
    QPointF point = window ? window->imagePositionAt(globalPos) : QPointF(-1, -1);
    // No image under the pointer: the middle.
    if (qFuzzyCompare(point.x(), -1.0) && qFuzzyCompare(point.y(), -1.0))
        point = QPointF(0.5, 0.5);
    emit ValueChanged(key_, pointText(point.x(), point.y()));
    if (commit)
        emit AddUndoStep(QVariant(key_));
}

void VignetteCenterControl::setDefaultPosition(bool commit)
{
    emit ValueChanged(key_, pointText(0.5, 0.5));
    if (commit)
        emit AddUndoStep(QVariant(QString()));
}

void VignetteCenterControl::saveLastValue()
{
    EditWindowServices* window = window_ ? window_ : EditWindowServices::installed();
    // Each save replaces the one before. Without a window an empty text is kept.
    lastValue_ = window ? window->currentParameters().value(key_).toString() : QString();
}

void VignetteCenterControl::restoreLastValue()
{
    // The saved text goes out as it was, with no parsing that could round its numbers.
    emit ValueChanged(key_, lastValue_);
}

void VignetteCenterControl::onChangeShowOriginal(bool show)
{
    emit ChangeShowOriginal(show);
}
