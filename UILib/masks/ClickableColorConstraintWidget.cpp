/*
 * Turns a colour edit into pairs of gradient brushes, one pair for each of hue, saturation and
 * lightness that needs a band, and paints them over the plain swatch. setColorEdit rebuilds both
 * lists and asks for a repaint; paintEvent then reads them by index, so a brush added to one list
 * needs its partner in the other.
 */
#include "ClickableColorConstraintWidget.h"

#include "StyleManager.h"

#include <QPainter>

#include <cmath>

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
    // A reversed mapping earns a band even when neither side is restricted; the reversal goes into
    // the second gradient, and the first is built without it.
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
    if (firstBands.isEmpty() || firstBands.size() != secondBands.size())
        return;
    // The gap between the halves of a band whose two range sets differ;
    // looked up once.
    static const QColor gap = StyleManager::instance()
        ? StyleManager::instance()->color(QStringLiteral("COLOR24"))
        : QColor(QStringLiteral("#a7a7a7"));
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    const int f = margin();
    const int innerHeight = height() - 2 * f;
    const int half = (width() - 2 * f) / 2;
    const int right = width() - 1 - f;
    const int bottom = height() - 1 - f;
    const int n = firstBands.size();
    // Each band reaches the inner bottom; the next one paints over its lower part.
    for (int i = 0; i < n; ++i) {
        // Rounded from the exact fraction, so errors do not add up from band to band: an inner
        // height of 20 with three bands puts the tops 0, 7 and 13 pixels below the margin.
        const int top = f + int(std::lround(double(i) * innerHeight / n));
        const QRect band(QPoint(f, top), QPoint(right, bottom));
        if (firstBands[i] == secondBands[i]) {
            painter.fillRect(band, firstBands[i]);
            continue;
        }
        painter.fillRect(band, gap);
        // A QRect made from two points includes both, so ending at half - 2 and starting again at
        // half + 2 leaves three columns of the gap colour.
        painter.fillRect(QRect(QPoint(f, top), QPoint(f + half - 2, bottom)), firstBands[i]);
        painter.fillRect(QRect(QPoint(f + half + 2, top), QPoint(right, bottom)), secondBands[i]);
    }
}
