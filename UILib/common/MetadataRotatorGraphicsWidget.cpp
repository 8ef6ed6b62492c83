/*
 * Places a MetadataRotator in a graphics scene. The rotator keeps the field, the item and the
 * text; this widget displays what it sends and passes mouse clicks and menu requests on to it.
 */
#include "MetadataRotatorGraphicsWidget.h"

#include "MetadataRotator.h"

#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsView>

namespace {

// The menu's icons follow the screen of the scene's first view.
qreal viewPixelRatio(const QGraphicsItem* parent)
{
    // A parent that is not yet in a scene, or whose scene has no view, gives 1.0. The ratio is
    // read once, during construction.
    const QGraphicsScene* scene = parent ? parent->scene() : nullptr;
    if (!scene || scene->views().isEmpty())
        return 1.0;
    return scene->views().first()->window()->devicePixelRatio();
}

} // namespace

MetadataRotatorGraphicsWidget::MetadataRotatorGraphicsWidget(QGraphicsItem* parent)
    : ClickableGraphicsWidget(parent)
    , rotator_(new MetadataRotator(this, viewPixelRatio(parent)))
{
    // A long text loses its beginning: a path keeps its folder in view.
    connect(rotator_, &MetadataRotator::changeText, this,
            [this](const QString& text) { setText(text, Qt::ElideLeft); });
    connect(rotator_, &MetadataRotator::clear, this, &ClickableGraphicsWidget::clear);
    connect(rotator_, &RotatorButton::clicked, this, &MetadataRotatorGraphicsWidget::clicked);
    // The mouse click goes to the rotator, which steps on and answers with its own clicked
    // carrying the new field. The base signal is named with its class because clicked(int) hides
    // it here.
    connect(this, &ClickableGraphicsWidget::clicked, rotator_, &RotatorButton::click);
}

void MetadataRotatorGraphicsWidget::setModel(QAbstractItemModel* model)
{
    rotator_->setModel(model);
}

void MetadataRotatorGraphicsWidget::setIndex(const QPersistentModelIndex& index)
{
    rotator_->setIndex(index);
}

void MetadataRotatorGraphicsWidget::setAppendCopyName(bool append)
{
    rotator_->setShowCopyName(append);
}

int MetadataRotatorGraphicsWidget::value() const
{
    return rotator_->value();
}

void MetadataRotatorGraphicsWidget::setValue(int value)
{
    // A field set this way refreshes the text but emits no clicked, which is kept for the user's
    // choices.
    rotator_->setValue(value);
}

void MetadataRotatorGraphicsWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // The read-out's own menu of fields, not the thumbnail's.
    event->accept();
    rotator_->showMenu(event->widget(), event->screenPos());
}
