#include "PolygonTools.h"

#include "IntSliderControl.h"
#include "PicklistWidget.h"
#include "PolygonPreviewControl.h"
#include "Popover.h"
#include "StyleManager.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The style's action hue, read once.
double styleHue()
{
    static const double hue = [] {
        const QColor action = StyleManager::instance() ? StyleManager::instance()->color(QStringLiteral("Action"))
                                                       : QColor();
        return action.isValid() ? std::max(0.0, action.hsvHueF()) : 0.55;
    }();
    return hue;
}

} // namespace

PolygonTools::PolygonTools(PolygonPreviewControl* control, QWidget* parent)
    : QWidget(parent)
    , control(control)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    button = new QToolButton(this);
    button->setObjectName(QStringLiteral("polygonSettingsButton"));
    button->setFixedSize(20, 20);
    button->setFocusPolicy(Qt::NoFocus);
    QIcon icon;
    icon.addFile(QStringLiteral(":/res/manage_preset.png"), QSize(), QIcon::Normal);
    icon.addFile(QStringLiteral(":/res/manage_preset_disabled.png"), QSize(), QIcon::Disabled);
    icon.addFile(QStringLiteral(":/res/manage_preset_active.png"), QSize(), QIcon::Active);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setToolTip(tr("Selection overlay options"));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    button->setProperty("MenuIndicator", false);
    row->addWidget(button);
    connect(button, &QToolButton::clicked, this, &PolygonTools::showPopover);

    contentWidget = new QWidget;
    contentWidget->setMinimumWidth(270);
    auto* layout = new QVBoxLayout(contentWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* colourRow = new QHBoxLayout;
    colourRow->setContentsMargins(3, 0, 0, 0);
    colourRow->setSpacing(4);
    colourRow->addWidget(new QLabel(tr("Overlay Color:"), contentWidget));
    colorOption = new PicklistWidget(contentWidget);
    colorOption->setObjectName(QStringLiteral("colorOptionPicklist"));
    colorOption->addItem(tr("Color"), false);
    colorOption->addItem(tr("Black && White"), true);
    colourRow->addWidget(colorOption);
    colourRow->addStretch(1);
    layout->addLayout(colourRow);
    const int labelWidth = std::max({ fontMetrics().horizontalAdvance(tr("Hue")),
                                      fontMetrics().horizontalAdvance(tr("Greyscale")),
                                      fontMetrics().horizontalAdvance(tr("Opacity")) })
        + 3;
    hue = new IntSliderControl(0, tr("Hue"), QString(), 0, 360, labelWidth);
    greyscale = new IntSliderControl(0, tr("Greyscale"), QString(), 0, 100, labelWidth);
    opacity = new IntSliderControl(0, tr("Opacity"), QString(), 0, 100, labelWidth);
    hue->setFallbackDefault(std::lround(styleHue() * 360));
    greyscale->setFallbackDefault(100);
    opacity->setFallbackDefault(75);
    hue->setProperty("HueSlider", true);
    greyscale->setProperty("GreyscaleSlider", true);
    for (IntSliderControl* slider : { hue, greyscale, opacity }) {
        slider->setParent(contentWidget);
        layout->addWidget(slider);
    }
    connect(hue, &ParameterControl::ValueChanged, this, &PolygonTools::onHueValueChanged);
    connect(greyscale, &ParameterControl::ValueChanged, this, &PolygonTools::onGreyscaleValueChanged);
    connect(opacity, &ParameterControl::ValueChanged, this, &PolygonTools::onOpacityValueChanged);
    interior = new QCheckBox(tr("Interior Outline"), contentWidget);
    layout->addWidget(interior);
    connect(colorOption, &PicklistWidget::currentIndexEdited, this, &PolygonTools::onColorOptionEdited);
    connect(interior, &QCheckBox::clicked, this, [this](bool on) {
        if (this->control)
            this->control->setInteriorOutline(on);
    });
}

PolygonTools::~PolygonTools()
{
    delete contentWidget;
}

void PolygonTools::showPair(bool greyscalePair)
{
    hue->setVisible(!greyscalePair);
    greyscale->setVisible(greyscalePair);
}

void PolygonTools::loadOptions()
{
    if (!control)
        return;
    const QColor colour = control->overlayColor();
    const bool grey = colour.hsvSaturation() == 0;
    colorOption->setCurrentIndex(colorOption->findData(grey));
    showPair(grey);
    if (grey)
        greyscale->showValue(std::lround(colour.valueF() * 100));
    else
        hue->showValue(std::lround(std::max(0.0, colour.hsvHueF()) * 360));
    opacity->showValue(std::lround(control->overlayOpacity() * 100));
    interior->setChecked(control->interiorOutline());
}

void PolygonTools::showPopover()
{
    if (popoverInProgress)
        return;
    popoverInProgress = true;
    emit popupInProgressChanged(true);
    loadOptions();
    QPointer<PolygonTools> self(this);
    auto* popover = new Popover;
    QPointer<Popover> guard(popover);
    popover->setWidget(contentWidget);
    contentWidget->show();
    connect(this, &PolygonTools::closePopover, popover, &QWidget::close);
    popover->exec(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()), 0, 0);
    if (!self)
        return;
    if (guard) {
        guard->setWidget(nullptr);
        delete guard.data();
    }
    contentWidget->setParent(nullptr);
    QTimer::singleShot(500, this, [this] {
        popoverInProgress = false;
        emit popupInProgressChanged(false);
    });
}

void PolygonTools::onColorOptionEdited(int)
{
    if (!control)
        return;
    const bool grey = colorOption->currentData().toBool();
    showPair(grey);
    if (grey)
        control->setOverlayColor(QColor::fromHsvF(0, 0, greyscale->sliderValue() / 100.0));
    else
        control->setOverlayColor(QColor::fromHsvF(hue->sliderValue() / 360.0, 1, 1));
}

void PolygonTools::onHueValueChanged(int, QVariant value)
{
    if (control)
        control->setOverlayColor(QColor::fromHsvF(std::clamp(value.toDouble() / 360.0, 0.0, 1.0), 1, 1));
}

void PolygonTools::onGreyscaleValueChanged(int, QVariant value)
{
    if (control)
        control->setOverlayColor(QColor::fromHsvF(0, 0, std::clamp(value.toDouble() / 100.0, 0.0, 1.0)));
}

void PolygonTools::onOpacityValueChanged(int, QVariant value)
{
    if (control)
        control->setOverlayOpacity(std::clamp(value.toDouble() / 100.0, 0.0, 1.0));
}
