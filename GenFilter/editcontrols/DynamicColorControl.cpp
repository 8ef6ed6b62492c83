/*
 * Keeps a hue slider and a colour swatch on the same colour and reports changes as parameter text.
 * The swatch holds the colour; the slider supplies only a hue, which hueChanged joins to the
 * swatch's saturation and brightness. Values arriving through SetValueWithKey go to both widgets,
 * while a colour from the dialog goes to the slider alone, because the swatch sent it.
 */
#include "DynamicColorControl.h"

#include "BFColor.h"
#include "ColorBar.h"
#include "HueSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

DynamicColorControl::DynamicColorControl(int key, const QString& label, const QString& toolTip, int labelWidth,
                                         QWidget* parent)
    : ParameterControl(parent)
    , key_(key)
{
    setToolTip(toolTip);
    // A child even when no layout takes it (no label to show).
    label_ = new QLabel(label, this);
    colorBar_ = new ColorBar;
    hueSlider_ = new HueSlider;
    hueSlider_->setRange(0, 359);
    connect(hueSlider_, &QSlider::valueChanged, this, &DynamicColorControl::hueChanged);
    connect(hueSlider_, &CustomSlider::AddUndoStep, this, &DynamicColorControl::SendUndoStep);
    connect(colorBar_, &ColorBar::colorChanged, this, &DynamicColorControl::colorInDialogChanged);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 2, 0);
    outer->setSpacing(0);
    auto* row = new QHBoxLayout;
    // A positive width puts the label in the slider's row, even with empty text, so controls given
    // the same width line up.
    if (labelWidth > 0)
    {
        label_->setMinimumWidth(labelWidth);
        label_->setMaximumWidth(labelWidth);
        label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label_->setContentsMargins(0, 0, 6, 0);
        row->addWidget(label_);
        row->addSpacing(4);
    }
    else if (!label.isEmpty())
    {
        label_->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(label_);
    }
    else
        label_->hide();
    row->addWidget(hueSlider_);
    row->addSpacing(4);
    row->addWidget(colorBar_);
    // The slider and swatch were made without a parent; joining the outer layout makes them
    // children of this control, which then deletes them.
    outer->addLayout(row);
}

QString DynamicColorControl::colorText(const QColor& color)
{
    QColor const rgb = color.toRgb();
    return QStringLiteral("RGB: %1 %2 %3 ").arg(rgb.red()).arg(rgb.green()).arg(rgb.blue());
}

QColor DynamicColorControl::color() const
{
    return colorBar_->color();
}

void DynamicColorControl::setColor(const QColor& color)
{
    colorBar_->setColor(color);
    showOnSlider(color);
}

void DynamicColorControl::showOnSlider(const QColor& color)
{
    // Without the blocker setValue would reach hueChanged and send a ValueChanged for a colour
    // that was only being shown.
    QSignalBlocker const blocker(hueSlider_);
    QColor const hsv = color.toHsv();
    // A grey has hue -1, which the slider's range cannot hold, so it shows as 0.
    hueSlider_->setValue(std::max(0, hsv.hue()));
    hueSlider_->setSaturation(hsv.saturation());
    hueSlider_->setColorValue(hsv.value());
    // The track image is built from saturation and brightness, so both must be set first.
    hueSlider_->updateHueImage();
    hueSlider_->update();
}

void DynamicColorControl::SetValueWithKey(int key, QVariant value)
{
    if (key != key_)
        return;
    BFColor colour;
    colour.fromString(value.toString());
    setColor(colour.toQColor());
}

void DynamicColorControl::hueChanged(int newHue)
{
    // With the swatch at RGB 255 132 0, saturation and value are both 255, so hue 120 gives the
    // text "RGB: 0 255 0 ". A grey has saturation 0 and stays the same at any hue.
    QColor const hsv = colorBar_->color().toHsv();
    QColor const turned = QColor::fromHsv(newHue, hsv.saturation(), hsv.value(), 255).toRgb();
    colorBar_->setColor(turned);
    emit ValueChanged(key_, colorText(turned));
}

void DynamicColorControl::SendUndoStep()
{
    emit AddUndoStep(key_);
}

void DynamicColorControl::colorInDialogChanged(const QColor& newColor, bool Accepted)
{
    showOnSlider(newColor);
    emit ValueChanged(key_, colorText(newColor));
    if (Accepted)
        emit AddUndoStep(tr("Split Toning;;Color Changed"));
}
