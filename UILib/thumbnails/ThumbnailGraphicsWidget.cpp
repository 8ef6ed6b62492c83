/*
 * Paints one pooled thumbnail cell from its model and translates mouse input into signals.
 * Attaching binds a model and a control frame; from then on model signals schedule repaints, and
 * painting reads the model's values afresh. Detaching cuts those connections and hands the frame
 * back. A press position and a double-click flag carry state from one mouse event to the next, so
 * drags start on a move while clicks and activation wait for the release.
 */
#include "ThumbnailGraphicsWidget.h"

#include "ClickGesture.h"
#include "ColorLabelPicker.h"
#include "StyleManager.h"
#include "ThumbnailControlFrame.h"
#include "ThumbnailModel.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

struct CellColours
{
    QColor unselected;
    QColor selected;
    QColor current;
    QColor frame;
    QColor text;
};

QColor styleColour(const char* name, const QColor& fallback)
{
    StyleManager* style = StyleManager::instance();
    const QColor colour = style ? style->color(QLatin1String(name)) : QColor();
    return colour.isValid() ? colour : fallback;
}

// Looked up once, on first use, and kept for the whole process: a later change of style colours
// does not reach the cells.
const CellColours& colours()
{
    static const CellColours looked{styleColour("BackgroundUnselected", QColor(40, 40, 40)),
                                    styleColour("BackgroundSelected", QColor(70, 70, 70)),
                                    styleColour("BackgroundSelectedCurrent", QColor(100, 100, 100)),
                                    styleColour("COLOR1", QColor(20, 20, 20)), styleColour("Text", Qt::white)};
    return looked;
}

// One switch shared by all cells. Setting it schedules no repaint; the grid appears or goes with
// the current cell's next paint.
bool alignmentGridShown = false;

// The label's colour mixed into the background: blue shows strongest, green weakest.
QColor tinted(const QColor& background, int label)
{
    const QColor mark = ColorLabelPicker::colorLabelColor(label);
    if (!mark.isValid())
        return background;
    // The weight is the background's share against one part of the label colour. With a background
    // channel of 40 and a label channel of 200, blue gives (4 * 40 + 200) / 5 = 72, green 60 and
    // the others 62.
    const int weight = label == ColorLabelPicker::ColorLabelBlue ? 4 : label == ColorLabelPicker::ColorLabelGreen ? 7 : 6;
    return QColor((weight * background.red() + mark.red()) / (weight + 1),
                  (weight * background.green() + mark.green()) / (weight + 1),
                  (weight * background.blue() + mark.blue()) / (weight + 1));
}

// Draws an 8 wide band with a 4 by 4 hole every 8 units. A height of 100 gives 13 holes, the last
// from 98 to 102, so the caller must clip to the image's height.
void drawVideoStrip(QPainter* painter, double bandX, double holeX, const QRectF& r)
{
    painter->fillRect(QRectF(bandX, r.y(), 8, r.height()), colours().frame);
    for (int k = 0; k < r.height() / 8; ++k)
        painter->fillRect(QRectF(holeX, r.y() + 2 + 8 * k, 4, 4), colours().text);
}

}  // namespace

ThumbnailGraphicsWidget::ThumbnailGraphicsWidget(QGraphicsItem* parent) : QGraphicsObject(parent)
{
}

void ThumbnailGraphicsWidget::setAlignmentGridShown(bool shown)
{
    alignmentGridShown = shown;
}

bool ThumbnailGraphicsWidget::isAlignmentGridShown()
{
    return alignmentGridShown;
}

void ThumbnailGraphicsWidget::setGeometry(const QRectF& rect)
{
    setPos(rect.topLeft());
    if (rect.size() == m_size)
        return;
    // The scene has to hear of the change while boundingRect() still returns the old size, or its
    // item index goes stale.
    prepareGeometryChange();
    m_size = rect.size();
    if (m_controlFrame)
        m_controlFrame->setCellSize(m_size);
}

void ThumbnailGraphicsWidget::attach(ThumbnailModel* model, ThumbnailControlFrame* frame)
{
    // Connections made here are removed only by detach(), so a cell must be detached before it
    // takes another model.
    m_model = model;
    if (model) {
        connect(model, &ThumbnailModel::imageChanged, this, &ThumbnailGraphicsWidget::onImageChanged);
        connect(model, &ThumbnailModel::currentChanged, this, &ThumbnailGraphicsWidget::doUpdate);
        connect(model, &ThumbnailModel::selectedChanged, this, &ThumbnailGraphicsWidget::doUpdate);
        connect(model, &ThumbnailModel::markedChanged, this, &ThumbnailGraphicsWidget::doUpdate);
        connect(model, &ThumbnailModel::taggingDataChanged, this, &ThumbnailGraphicsWidget::doUpdate);
    }
    m_controlFrame = frame;
    if (frame) {
        frame->setCellSize(m_size);
        frame->setParentItem(this);
    }
    m_attached = true;
    update();
}

ThumbnailControlFrame* ThumbnailGraphicsWidget::detach()
{
    m_attached = false;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = nullptr;
    // The returned frame is still a child item of this cell. The caller has to give it another
    // parent before the cell is destroyed, or it is deleted along with it.
    ThumbnailControlFrame* frame = m_controlFrame;
    m_controlFrame = nullptr;
    update();
    return frame;
}

void ThumbnailGraphicsWidget::onImageChanged()
{
    // An empty rectangle tells the frame that there is no image to lay its controls around.
    if (m_controlFrame && m_model)
        m_controlFrame->setImageRect(m_model->displayPixmap().isNull() ? QRectF(0, 0, 0, 0) : m_model->imageRect());
    update();
}

void ThumbnailGraphicsWidget::doUpdate()
{
    update();
}

QPointF ThumbnailGraphicsWidget::relativeImagePosition(const QPointF& scenePos) const
{
    if (!m_attached || !m_model || m_model->displayPixmap().isNull())
        return QPointF(0.5, 0.5);
    const QRectF r = m_model->imageRect();
    // For an image at (10, 20) of 200 by 100, the cell point (60, 70) gives (0.25, 0.5). Points
    // off the image are not clamped and fall outside 0 to 1.
    const QPointF local = mapFromScene(scenePos) - r.topLeft();
    return QPointF(local.x() / r.width(), local.y() / r.height());
}

QRectF ThumbnailGraphicsWidget::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size);
}

void ThumbnailGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!m_attached || !m_model)
        return;
    const CellColours& c = colours();
    // Current wins over selected. The label tint goes on after this choice, so a labelled cell
    // still shows its state.
    const QColor base = m_model->isCurrent() ? c.current : m_model->isSelected() ? c.selected : c.unselected;
    const QColor background = tinted(base, m_model->colorLabel());
    const QRectF bounds = boundingRect();
    painter->fillRect(bounds, background);

    if (m_model->isMarked() && m_model->isCut()) {
        // Two steps each way keep the dashes apart from the tinted background: darker on a
        // selected cell, lighter on the others.
        const QColor dash = m_model->isSelected() ? background.darker(200).darker(200)
                                                  : background.lighter(150).lighter(150);
        QPen pen(dash);
        pen.setDashPattern({6, 6});
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // The half-unit inset keeps the one-wide outline inside the bounding rectangle.
        painter->drawRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
    }

    // Without a pixmap the cell still shows its background and cut outline, but nothing that
    // depends on an image rectangle.
    const QPixmap pixmap = m_model->displayPixmap();
    if (pixmap.isNull())
        return;
    const QRectF r = m_model->imageRect();
    const int flag = m_model->flag();
    const bool placeholder = m_model->isShowingPlaceholder();
    if (!placeholder) {
        // Flag 1 gets a white border 3 wide instead of the thin frame. It is filled before the
        // image, which then covers all but the rim.
        const double border = flag == 1 ? 3 : 1;
        painter->fillRect(r.adjusted(-border, -border, border, border), flag == 1 ? QColor(Qt::white) : c.frame);
    }
    // The brush must lie between frame and pixmap, or the frame colour would show through
    // transparent parts.
    if (pixmap.hasAlphaChannel() && !placeholder && m_transparencyBrush)
        painter->fillRect(r, *m_transparencyBrush);
    painter->drawPixmap(r.topLeft(), pixmap);

    if (m_model->mediaType() == 1) {
        painter->save();
        // The bands reach one unit past the image on either side, so the clip is widened by one
        // left and right. Top and bottom stay exact to cut off the last hole.
        painter->setClipRect(QRectF(r.x() - 1, r.y(), r.width() + 2, r.height()));
        drawVideoStrip(painter, r.x() - 1, r.x() + 1, r);
        drawVideoStrip(painter, r.x() + r.width() - 7, r.x() + r.width() - 5, r);
        painter->restore();
    }

    if (m_model->isCurrent() && alignmentGridShown) {
        QPen grid(QColor(64, 64, 64, 128));
        // A cosmetic pen keeps the lines one pixel thick under any view scale; their spacing of 15
        // does scale.
        grid.setCosmetic(true);
        grid.setWidth(1);
        painter->setPen(grid);
        for (float x = float(r.x()); x < r.x() + r.width(); x += 15)
            painter->drawLine(QPointF(x, r.y()), QPointF(x, r.y() + r.height()));
        for (float y = float(r.y()); y < r.y() + r.height(); y += 15)
            painter->drawLine(QPointF(r.x(), y), QPointF(r.x() + r.width(), y));
    }

    // The veil for flag 2 comes after the strips and grid so that it dims them too, and before the
    // badge, which stays at full strength.
    if (flag == 2 && !placeholder) {
        painter->save();
        painter->setOpacity(0.4);
        painter->fillRect(r, Qt::black);
        painter->restore();
    }

    if (!placeholder)
        drawCornerBadge(painter, r, m_model->cornerBadge());
}

void ThumbnailGraphicsWidget::drawCornerBadge(QPainter* painter, const QRectF& image, const QPixmap& badge)
{
    if (badge.isNull() || image.isEmpty())
        return;
    // At most a third of the image's shorter side, in its lower left corner.
    const double ratio = badge.devicePixelRatio();
    // Sizes are in logical units, so a high-density badge does not come out larger. In a 300 by
    // 150 image the limit is 50, and a 100 by 50 badge shrinks to 50 by 25. Smaller badges are
    // never enlarged.
    QSizeF size(badge.width() / ratio, badge.height() / ratio);
    const double side = std::min(image.width(), image.height()) / 3.0;
    if (size.width() > side || size.height() > side)
        size.scale(side, side, Qt::KeepAspectRatio);
    const QRectF target(image.left() + 2, image.bottom() - size.height() - 2, size.width(), size.height());
    painter->drawPixmap(target, badge, QRectF(badge.rect()));
}

void ThumbnailGraphicsWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_attached && event->button() == Qt::LeftButton)
        m_pressPos = event->pos();
}

void ThumbnailGraphicsWidget::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*)
{
    // The second press of a double click arrives here instead of in mousePressEvent(), so no press
    // position is recorded for it. Activation waits for the release.
    m_doubleClicked = true;
}

void ThumbnailGraphicsWidget::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // A press position of (0, 0) stands for no press, the state a left release restores.
    if (!m_attached || !(event->buttons() & Qt::LeftButton) || m_pressPos == QPointF(0, 0))
        return;
    const QPointF moved = event->pos() - m_pressPos;
    // The distance is the sum of both axes: with a threshold of 10, a move by 6 and 4 is just
    // enough.
    if (qAbs(moved.x()) + qAbs(moved.y()) < QApplication::startDragDistance())
        return;
    if (m_controlFrame && m_controlFrame->isFileOperationInProgress())
        return;
    // Alt may accompany a drag; any other modifier, such as the ones used for selecting, blocks
    // it.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers != Qt::NoModifier && modifiers != Qt::AltModifier)
        return;
    emit startDrag(m_model);
}

void ThumbnailGraphicsWidget::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_attached)
        return;
    // The flag is taken and cleared before the button test, so a release of another button cannot
    // leave it set for a later click.
    const bool doubled = m_doubleClicked;
    m_doubleClicked = false;
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPos = QPointF(0, 0);
    // Letting go outside the cell cancels the click.
    if (!sceneBoundingRect().contains(event->scenePos()))
        return;
    if (doubled) {
        emit activated();
        return;
    }
    // The first click of a double click passes through here too, so its gesture is sent before
    // activated().
    emitClickGesture(this, event->modifiers());
}
