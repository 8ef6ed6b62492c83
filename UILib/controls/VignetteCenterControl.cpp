#include "VignetteCenterControl.h"

#include "CenterPickButton.h"
#include "EditWindowServices.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

VignetteCenterControl::VignetteCenterControl(int key, EditWindowServices* window, const QString& label,
                                             const QString& toolTip, QWidget* parent)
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
    button_ = new CenterPickButton(this);
    button_->setToolTip(toolTip);
    layout->addWidget(text);
    layout->addWidget(button_);
    connect(button_, &CenterPickButton::pickingChanged, this, &VignetteCenterControl::pickingCenterChanged);
    connect(button_, &CenterPickButton::positionSelected, this, &VignetteCenterControl::setPosition);
    connect(button_, &CenterPickButton::resetToDefaultPosition, this, &VignetteCenterControl::setDefaultPosition);
}

void VignetteCenterControl::SetValueWithKey(int key, QVariant value)
{
    if (key != key_)
        return;
    const QStringList parts = value.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool okX = false;
    bool okY = false;
    const float x = parts.size() == 2 ? parts.at(0).toFloat(&okX) : 0.5f;
    const float y = parts.size() == 2 ? parts.at(1).toFloat(&okY) : 0.5f;
    // A centre off the image is kept as the render takes it; what is no
    // pair of numbers is the middle, as the render reads it too.
    const bool usable = okX && okY && std::isfinite(x) && std::isfinite(y);
    x_ = usable ? x : 0.5f;
    y_ = usable ? y : 0.5f;
}

void VignetteCenterControl::setCenter(float x, float y)
{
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
    EditWindowServices* window = window_ ? window_ : EditWindowServices::installed();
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
