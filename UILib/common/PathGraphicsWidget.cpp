/*
 * Splits the path into folder names once, in setPath, and lays the row out by hand in paint: it
 * measures the whole row first, then draws it piece by piece from the left.
 */
#include "PathGraphicsWidget.h"

#include "StringUtils.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

PathGraphicsWidget::PathGraphicsWidget(QGraphicsItem* parent) : QGraphicsWidget(parent) {}

void PathGraphicsWidget::setColor(const QColor& colour)
{
    colour_ = colour;
    update();
}

void PathGraphicsWidget::setPixmap(const QPixmap& separator)
{
    separator_ = separator;
    update();
}

void PathGraphicsWidget::setPath(const QString& path)
{
    if (path == path_)
        return;
    path_ = path;
    components_.clear();
    const QString shown = folderDisplayPath(path, false);
    // Empty parts are dropped, so leading or doubled slashes make no blank folders. Composed form
    // joins a letter and a separate accent into one character.
    for (const QString& part : shown.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        components_ << part.normalized(QString::NormalizationForm_C);
    update();
}

void PathGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (components_.isEmpty())
        return;
    int separators = components_.size() - 1;
    // Layout is in logical units: an image 32 pixels wide with a ratio of 2 takes 16.
    const int separatorWidth = separator_.isNull() ? 0 : int(separator_.width() / separator_.devicePixelRatio());
    painter->setFont(font());
    painter->setPen(colour_);
    // Each separator has 4 units of space on either side. Three folders and a separator of 16 give
    // 2 * (16 + 8) = 48 before the names are added.
    qreal total = separators * (separatorWidth + 8);
    for (const QString& component : components_)
        total += painter->boundingRect(QRectF(), Qt::AlignLeft | Qt::AlignTop, component).width();
    QRectF area = boundingRect();
    if (total > area.width()) {
        painter->setClipRect(area, Qt::ReplaceClip);
        // A row of 500 in an item of 300 starts at -200, which puts its end at the right edge; the
        // clip hides what sticks out.
        area.setLeft(area.width() - total);
    }
    for (const QString& component : components_) {
        QRectF drawn;
        painter->drawText(area, Qt::AlignLeft | Qt::AlignTop, component, &drawn);
        if (separators > 0) {
            area.setLeft(area.left() + drawn.width() + 4);
            if (!separator_.isNull()) {
                painter->drawPixmap(QPointF(area.x(), area.y() + 4), separator_);
                area.setLeft(area.left() + separatorWidth + 4);
            }
            --separators;
        }
    }
}

void PathGraphicsWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // An ignored press goes on to the items below, and the matching release does not come here, so
    // a click with a modifier key emits nothing.
    if (event->modifiers() != Qt::NoModifier)
        event->ignore();
    else
        event->accept();
}

void PathGraphicsWidget::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // Releasing outside the item cancels the click.
    if (event->button() == Qt::LeftButton && sceneBoundingRect().contains(event->scenePos()))
        emit clicked();
}
