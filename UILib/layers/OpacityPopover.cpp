/*
 * Wraps a single 0 to 100 slider in a popover; the requested minimum width goes to the content
 * widget that holds the slider, and the starting opacity is put in once the slider is built.
 */
#include "OpacityPopover.h"

#include "EditParameterKeys.h"
#include "IntSliderControl.h"

#include <QHBoxLayout>

OpacityPopover::OpacityPopover(int minimumWidth, int opacity, QWidget* parent) : Popover(parent)
{
    setObjectName(QStringLiteral("OpacityPopover"));
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setSpacing(0);
    layout->setContentsMargins(8, 0, 0, 0);
    m_slider = new IntSliderControl(EditKey::LayerIntensity, tr("Opacity"), tr("Opacity of this layer"), 0, 100, -1);
    layout->addWidget(m_slider);
    content->setMinimumWidth(minimumWidth);
    setWidget(content);
    m_slider->setValueQuietly(double(opacity));
}
