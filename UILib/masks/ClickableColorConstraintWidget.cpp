#include "ClickableColorConstraintWidget.h"

#include <QPainter>

ClickableColorConstraintWidget::ClickableColorConstraintWidget(QWidget* parent)
    : ClickableColorWidget(Qt::white, parent)
{
}

void ClickableColorConstraintWidget::setColorEdit(const ColorEdit& colorEdit)
{
    if (colorEdit == edit)
        return;
    edit = colorEdit;
    firstBands.clear();
    secondBands.clear();
    if (edit.from.hue.isRestricting() || edit.to.hue.isRestricting() || edit.hueMappingReversed) {
        firstBands << QBrush(hueRangeGradient(edit.from.hue, false));
        secondBands << QBrush(hueRangeGradient(edit.to.hue, edit.hueMappingReversed));
    }
    if (edit.from.sat.isRestricting() || edit.to.sat.isRestricting() || edit.satMappingReversed) {
        firstBands << QBrush(saturationRangeGradient(edit.from.sat, false));
        secondBands << QBrush(saturationRangeGradient(edit.to.sat, edit.satMappingReversed));
    }
    if (edit.from.lum.isRestricting() || edit.to.lum.isRestricting() || edit.lumMappingReversed) {
        firstBands << QBrush(luminanceRangeGradient(edit.from.lum, false));
        secondBands << QBrush(luminanceRangeGradient(edit.to.lum, edit.lumMappingReversed));
    }
    update();
}

void ClickableColorConstraintWidget::paintEvent(QPaintEvent* event)
{
    // The frame and the white ground of the plain swatch.
    ClickableColorWidget::paintEvent(event);
    if (firstBands.isEmpty())
        return;
    QPainter painter(this);
    const QRect area = rect().adjusted(margin(), margin(), -margin(), -margin());
    const int n = firstBands.size();
    for (int i = 0; i < n; ++i) {
        const int top = area.top() + area.height() * i / n;
        const int bottom = area.top() + area.height() * (i + 1) / n;
        painter.fillRect(QRect(area.left(), top, area.width(), bottom - top), firstBands[i]);
    }
}
