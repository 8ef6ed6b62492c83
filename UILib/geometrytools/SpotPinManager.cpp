/*
 * Keeps one pin per row of the spot-fix model and turns gestures on the pins into edits of that
 * model. Gestures don't place the items themselves: they rewrite the spot through writeSpot, and
 * the pin is placed again when the model reports dataChanged. The row number ties everything
 * together, being the model row, the position in the pin list and the index each region sends with
 * its signals. A move is a bracket: outlines are deferred and an undo step is opened at its start,
 * and commitMove closes both, on mouse release or when commitTimer runs out.
 */
#include "SpotPinManager.h"

#include "SharedSettings.h"
#include "SpotFixControl.h"
#include "SpotFixInfo.h"
#include "SpotFixModel.h"
#include "SpotRegionConnector.h"
#include "SpotRegionGraphicsObject.h"
#include "SpotRegionPathManager.h"

#include <QAbstractItemModel>
#include <QGraphicsSceneContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>

namespace {

const QString kPolicyKey = QStringLiteral("SpotPinManager/showRegionsPolicy");

// Turns a distance in pixels into fractions of the image: (50, 20) in a 200 x 100 image gives
// (0.25, 0.2). The size must not be empty, which onMove checks before it calls this.
QPointF divided(const QPointF& p, const QSize& size)
{
    return QPointF(p.x() / size.width(), p.y() / size.height());
}

// Expects delta in fractions of the image, like the stored points. Every source moves by the same
// amount, so their layout relative to each other stays.
void shiftSources(SpotFixInfo& spot, const QPointF& delta)
{
    QList<QPointF> sources = spot.sources();
    for (QPointF& source : sources)
        source += delta;
    spot.setSources(sources);
}

// The point on one of the screens nearest to p, so a menu opens whole.
QPoint onScreen(const QPoint& p)
{
    QScreen* best = nullptr;
    int distance = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect r = screen->geometry();
        // QRect::right() is left + width - 1, so the clamped point is still on the screen. On a
        // screen 1920 wide starting at 0, an x of 2000 becomes 1919, and d is 81 if y fits.
        const QPoint clamped(qBound(r.left(), p.x(), r.right()), qBound(r.top(), p.y(), r.bottom()));
        const int d = (clamped - p).manhattanLength();
        if (!best || d < distance) {
            best = screen;
            distance = d;
        }
    }
    // With no screen at all there is nothing to clamp to, so the point goes back unchanged.
    if (!best)
        return p;
    const QRect r = best->geometry();
    return QPoint(qBound(r.left(), p.x(), r.right()), qBound(r.top(), p.y(), r.bottom()));
}

} // namespace

SpotPinManager::SpotPinManager(SpotFixControl* spotControl)
    : QObject(spotControl)
    , pathManager(new SpotRegionPathManager(this))
    , activateTimer(new QTimer(this))
    , control(spotControl)
    , commitTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("SpotPinManager"));
    activateTimer->setSingleShot(true);
    // A zero interval fires from the event loop, after the current model signal is done. Several
    // insertions in a row thus end in one activation, of the row that is last by then.
    activateTimer->setInterval(0);
    connect(activateTimer, &QTimer::timeout, this, &SpotPinManager::activateLastLayer);
    commitTimer->setSingleShot(true);
    // Each nudge restarts this second, so a burst of key presses closes one second after the last
    // of them.
    commitTimer->setInterval(1000);
    connect(commitTimer, &QTimer::timeout, this, &SpotPinManager::commitMove);
    connect(pathManager, &SpotRegionPathManager::pathReady, this, &SpotPinManager::onPathReady);
    // Outside input: anything but 0..3 is Auto.
    const unsigned stored = SharedSettings().value(kPolicyKey, 0).toUInt();
    policy = stored <= 3 ? ShowRegionsPolicy(stored) : Auto;
}

// The policy is saved once, here, and not on each change.
SpotPinManager::~SpotPinManager()
{
    SharedSettings().setValue(kPolicyKey, int(policy));
}

// Gives an invalid index when no model is set, so callers can use isValid() as the one test for
// both a missing model and a bad row.
QModelIndex SpotPinManager::indexAt(int row) const
{
    return model ? model->index(row, 0) : QModelIndex();
}

// An invalid index yields an empty QVariant and so a default-constructed spot. Callers that write
// the spot back check the index first.
SpotFixInfo SpotPinManager::spotAt(int row) const
{
    return indexAt(row).data(Qt::DisplayRole).value<SpotFixInfo>();
}

// Replaces the whole spot of the row, so callers read it, change their part and hand all of it
// back. A row that is gone is skipped silently.
void SpotPinManager::writeSpot(int row, const SpotFixInfo& spot)
{
    const QModelIndex index = indexAt(row);
    if (index.isValid())
        model->setData(index, QVariant::fromValue(spot), Qt::EditRole);
}

SpotRegionGraphicsObject* SpotPinManager::targetAt(int row) const
{
    return row >= 0 && row < pins.size() ? pins[row].target : nullptr;
}

SpotRegionGraphicsObject* SpotPinManager::sourceAt(int row) const
{
    return row >= 0 && row < pins.size() ? pins[row].source : nullptr;
}

SpotRegionConnector* SpotPinManager::connectorAt(int row) const
{
    return row >= 0 && row < pins.size() ? pins[row].connector : nullptr;
}

// True only during a burst of nudges. A mouse drag doesn't start the timer and isn't reported
// here.
bool SpotPinManager::isMovePending() const
{
    return commitTimer->isActive();
}

void SpotPinManager::setModel(QAbstractItemModel* newModel)
{
    if (model) {
        if (commitTimer->isActive()) {
            // The open nudge belongs to the old model, so it is committed while that model is
            // still set.
            commitTimer->stop();
            commitMove();
        }
        for (const QMetaObject::Connection& c : qAsConst(connections))
            disconnect(c);
        connections.clear();
        // Called directly, as if the old model were being reset: it deletes the pins and tells
        // listeners that no layer is active.
        onModelAboutToBeReset();
        pathManager->setModel(nullptr);
    }
    model = newModel;
    if (!model)
        return;
    // The size must be known before the pins are made, since placePin uses it to turn stroke
    // points into pixels.
    updateImageSize();
    if (model->rowCount() > 0)
        onRowsInserted(QModelIndex(), 0, model->rowCount() - 1);
    // Before the path manager's: the pins exist when their outlines come.
    connections << connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                           &SpotPinManager::onModelAboutToBeReset)
                << connect(model, &QAbstractItemModel::modelReset, this, &SpotPinManager::onModelReset)
                << connect(model, &QAbstractItemModel::rowsInserted, this, &SpotPinManager::onRowsInserted)
                << connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                           &SpotPinManager::onRowsAboutToBeRemoved)
                << connect(model, &QAbstractItemModel::dataChanged, this, &SpotPinManager::onDataChanged);
    pathManager->setModel(model);
}

// Also passes the size to the path manager, so outlines and pins are worked out for the same image
// size.
void SpotPinManager::updateImageSize()
{
    imageSize = control ? control->imageSize() : QSize(0, 0);
    pathManager->setImageSize(imageSize);
}

bool SpotPinManager::policyShows(const Pin& pin) const
{
    switch (policy) {
    case Auto: return autoShown;
    case Always: return true;
    // Asks the target alone, because setActiveLayer switches target and source together. It must
    // do so before applyPolicy, or this would return the old answer.
    case Active: return pin.target->isActive();
    case Never: return false;
    }
    return false;
}

// Sets a flag separate from setLayerShown and setActiveShown, so a policy change leaves the marks
// of the active layer alone.
void SpotPinManager::applyPolicy(const Pin& pin)
{
    const bool shown = policyShows(pin);
    pin.target->setPolicyShown(shown);
    pin.source->setPolicyShown(shown);
    pin.connector->setPolicyShown(shown);
}

// Anchors the target on the stroke's middle point, index n / 2: the third point for a stroke of 4
// or 5. The source sits at the same point plus the source offset. When either can't be worked out,
// the connector loses its ends and the regions not yet placed keep their last position.
void SpotPinManager::placePin(const Pin& pin, const SpotFixInfo& spot)
{
    const int n = spot.stroke().points().size();
    QPointF middle;
    if (n == 0 || !spot.strokePointInPixels(n / 2, imageSize, &middle)) {
        pin.connector->clearEnds();
        return;
    }
    pin.target->setPos(middle);
    QPointF offset;
    if (!spot.sourceOffsetInPixels(imageSize, &offset)) {
        pin.connector->clearEnds();
        return;
    }
    pin.source->setPos(middle + offset);
    pin.connector->setEnds(pin.source, pin.target);
}

// Target and source share the same slots. The index tells those slots the row, and sender() tells
// them which of the two regions was used.
void SpotPinManager::connectRegion(SpotRegionGraphicsObject* region)
{
    connect(region, &SpotRegionGraphicsObject::hoverEnter, this, [this] { emit regionHoverChanged(true); });
    connect(region, &SpotRegionGraphicsObject::hoverLeave, this, [this] { emit regionHoverChanged(false); });
    connect(region, &SpotRegionGraphicsObject::moveBegin, this, &SpotPinManager::onMoveBegin);
    connect(region, &SpotRegionGraphicsObject::move, this, &SpotPinManager::onMove);
    connect(region, &SpotRegionGraphicsObject::moveEnd, this, &SpotPinManager::onMoveEnd);
    connect(region, &SpotRegionGraphicsObject::clicked, this, &SpotPinManager::onClicked);
    connect(region, &SpotRegionGraphicsObject::contextMenu, this, &SpotPinManager::onContextMenu);
}

void SpotPinManager::deletePin(Pin& pin)
{
    // The connector goes first, as setEnds gave it the two regions and it must not outlive them.
    delete pin.connector;
    delete pin.source;
    delete pin.target;
    pin = Pin();
}

// Needed after each change to the list, because the regions report the index stored here. Once row
// 1 of 4 is removed, the pins of rows 2 and 3 must answer as 1 and 2.
void SpotPinManager::renumber()
{
    for (int row = 0; row < pins.size(); ++row) {
        pins[row].target->setIndex(row);
        pins[row].source->setIndex(row);
    }
}

void SpotPinManager::onModelAboutToBeReset()
{
    for (Pin& pin : pins)
        deletePin(pin);
    pins.clear();
    imageSize = QSize(0, 0);
    // Set directly, since setActiveLayer would look up pins that are already deleted.
    active = -1;
    emit activeLayerChanged(-1);
}

void SpotPinManager::onModelReset()
{
    updateImageSize();
    if (model && model->rowCount() > 0)
        onRowsInserted(QModelIndex(), 0, model->rowCount() - 1);
}

void SpotPinManager::onRowsInserted(const QModelIndex&, int first, int last)
{
    // Done before the list changes: active is a position, and an insertion above it would make it
    // point to another pin.
    setActiveLayer(-1);
    QGraphicsItem* layer = control ? control->regionLayer() : nullptr;
    for (int row = first; row <= last; ++row) {
        const SpotFixInfo spot = spotAt(row);
        Pin pin;
        pin.target = new SpotRegionGraphicsObject(true, layer);
        connectRegion(pin.target);
        pin.source = new SpotRegionGraphicsObject(false, layer);
        // Source and connector start hidden. setActiveLayer shows them once this row becomes
        // active.
        pin.source->setLayerShown(false);
        connectRegion(pin.source);
        pin.connector = new SpotRegionConnector(layer);
        pin.connector->setActiveShown(false);
        applyPolicy(pin);
        placePin(pin, spot);
        // The row is capped at the list's size, so a row past the end is appended instead of
        // breaking the insert.
        pins.insert(std::min(row, int(pins.size())), pin);
        // After a new spot, arrow keys move its target until a source is clicked or dragged.
        lastDraggedTarget = true;
    }
    renumber();
    if (!activateTimer->isActive())
        activateTimer->start();
}

void SpotPinManager::onRowsAboutToBeRemoved(const QModelIndex&, int start, int end)
{
    // The active pin is switched off while it still exists, as setActiveLayer touches its items.
    if (active >= start && active <= end)
        setActiveLayer(-1);
    // Runs backwards so that takeAt doesn't shift rows still to be removed. With layer 4 active
    // and rows 1 to 2 going, active drops to 3 and then to 2, where its pin now is.
    for (int row = std::min(end, int(pins.size()) - 1); row >= start && row >= 0; --row) {
        Pin pin = pins.takeAt(row);
        deletePin(pin);
        // The active layer keeps its place without a signal.
        if (row < active)
            --active;
    }
    renumber();
    // If the active layer was removed and pins remain, the last one takes over from the event
    // loop, after the removal has finished.
    if (active == -1 && !pins.isEmpty() && !activateTimer->isActive())
        activateTimer->start();
}

void SpotPinManager::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>&)
{
    // Stops at the end of the pin list, so a change reported for rows without pins is ignored.
    for (int row = topLeft.row(); row <= bottomRight.row() && row < pins.size(); ++row) {
        placePin(pins[row], spotAt(row));
        emit layerDataChanged(row);
    }
}

void SpotPinManager::onPathReady(int row, const QPainterPath& path)
{
    if (row < 0 || row >= pins.size())
        return;
    // Makes the outline relative to the target's origin: with the target at (100, 50), a path
    // point (110, 50) becomes (10, 0). The same shape then fits the source, which draws it around
    // its own position.
    const QPainterPath around = path.translated(-pins[row].target->pos());
    pins[row].target->setPath(around);
    pins[row].source->setPath(around);
}

// Takes -1 for no active layer. Rows out of range and the layer that is already active are ignored
// without a signal.
void SpotPinManager::setActiveLayer(int layer)
{
    if (layer < -1 || layer >= pins.size() || layer == active)
        return;
    if (active >= 0 && active < pins.size()) {
        const Pin& old = pins[active];
        old.target->setActive(false);
        old.source->setActive(false);
        old.source->setLayerShown(false);
        old.connector->setActiveShown(false);
        applyPolicy(old);
    }
    active = layer;
    // Sent between the two halves: the old layer is already off and activeLayer() gives the new
    // one, but the new pin isn't switched on yet.
    emit activeLayerChanged(layer);
    if (layer != -1) {
        const Pin& now = pins[layer];
        now.target->setActive(true);
        now.source->setActive(true);
        now.source->setLayerShown(true);
        now.connector->setActiveShown(true);
        applyPolicy(now);
    }
}

void SpotPinManager::setShowRegionsPolicy(ShowRegionsPolicy p)
{
    if (p == policy)
        return;
    policy = p;
    for (const Pin& pin : qAsConst(pins))
        applyPolicy(pin);
    emit showRegionsPolicyChanged(p);
}

void SpotPinManager::rotateShowRegionsPolicy()
{
    // Steps through the enum's values 0, 1, 2, 3 and back to 0.
    setShowRegionsPolicy(unsigned(policy) < 3 ? ShowRegionsPolicy(policy + 1) : Auto);
}

void SpotPinManager::setAutoShow(bool show)
{
    if (show == autoShown)
        return;
    autoShown = show;
    for (const Pin& pin : qAsConst(pins))
        applyPolicy(pin);
}

void SpotPinManager::activateLastLayer()
{
    // The timer may fire after the rows that started it are gone, so the list can be empty here.
    if (!pins.isEmpty())
        setActiveLayer(pins.size() - 1);
}

void SpotPinManager::deleteActiveLayer()
{
    if (active != -1)
        deleteLayer(active);
}

void SpotPinManager::deleteLayer(int row)
{
    if (row < 0 || row >= pins.size() || !indexAt(row).isValid())
        return;
    // A pending nudge is its own step, not part of the removal.
    if (commitTimer->isActive()) {
        commitTimer->stop();
        commitMove();
    }
    // Removal goes by the spot's id and needs a SpotFixModel; with another kind of model nothing
    // happens. The pin itself goes in onRowsAboutToBeRemoved.
    if (auto* spots = qobject_cast<SpotFixModel*>(model.data()))
        spots->removeSpotFix(spotAt(row).id());
}

double SpotPinManager::layerSize(int row) const
{
    return indexAt(row).isValid() ? spotAt(row).stroke().width() : 0;
}

void SpotPinManager::setLayerSize(int row, double size)
{
    if (!indexAt(row).isValid())
        return;
    SpotFixInfo spot = spotAt(row);
    spot.setWidth(imageSize, size);
    writeSpot(row, spot);
}

int SpotPinManager::layerFeather(int row) const
{
    return indexAt(row).isValid() ? spotAt(row).stroke().feathering() : 0;
}

void SpotPinManager::setLayerFeather(int row, int feather)
{
    if (!indexAt(row).isValid())
        return;
    SpotFixInfo spot = spotAt(row);
    spot.setFeather(feather, imageSize);
    writeSpot(row, spot);
}

int SpotPinManager::layerOpacity(int row) const
{
    return indexAt(row).isValid() ? spotAt(row).stroke().pressure() : 0;
}

void SpotPinManager::setLayerOpacity(int row, int opacity)
{
    if (!indexAt(row).isValid())
        return;
    SpotFixInfo spot = spotAt(row);
    spot.setOpacity(opacity);
    writeSpot(row, spot);
}

// The context menu reads 2 as Heal and 1 as Clone. The 0 given for a missing row ticks neither.
int SpotPinManager::layerBlendMode(int row) const
{
    return indexAt(row).isValid() ? spotAt(row).blend() : 0;
}

void SpotPinManager::setLayerBlendMode(int row, int mode)
{
    if (!indexAt(row).isValid())
        return;
    SpotFixInfo spot = spotAt(row);
    spot.setBlend(mode);
    writeSpot(row, spot);
}

void SpotPinManager::onClicked(int index)
{
    auto* region = qobject_cast<SpotRegionGraphicsObject*>(sender());
    if (!region)
        return;
    // Remembers which end was clicked, so the arrow keys move that one.
    lastDraggedTarget = region->isTarget();
    setActiveLayer(index);
}

void SpotPinManager::onMoveBegin(int index, const QPointF& scenePos)
{
    auto* region = qobject_cast<SpotRegionGraphicsObject*>(sender());
    if (!region || !control)
        return;
    if (index != active)
        setActiveLayer(index);
    // The gap between pointer and region origin, kept so the region doesn't jump to the pointer. A
    // region at (100, 100) grabbed at (104, 98) gives (4, -2); moving the pointer to (114, 98)
    // then puts the region at (110, 100).
    grabOffset = control->regionLayer()->mapFromScene(scenePos) - region->pos();
    // An open nudge burst becomes its own undo step. This has to come before the deferral below,
    // because commitMove resumes the computations.
    if (commitTimer->isActive()) {
        commitTimer->stop();
        commitMove();
    }
    pathManager->deferComputations();
    control->markPendingUndo();
}

void SpotPinManager::onMove(int index, const QPointF& scenePos)
{
    auto* region = qobject_cast<SpotRegionGraphicsObject*>(sender());
    // The empty size is refused because the pixel distance is divided by it further down.
    if (!region || !control || !indexAt(index).isValid() || imageSize.isEmpty())
        return;
    SpotFixInfo spot = spotAt(index);
    const QPointF p = control->regionLayer()->mapFromScene(scenePos) - grabOffset;
    const int n = spot.stroke().points().size();
    QPointF middle, offset;
    const bool hasMiddle = n > 0 && spot.strokePointInPixels(n / 2, imageSize, &middle);
    if (region->isTarget()) {
        // The distance is measured from the stored stroke, not from the last pointer position, so
        // each event aims at p itself and errors don't add up.
        if (hasMiddle)
            spot.translate(divided(p - middle, imageSize));
    } else if (hasMiddle && spot.sourceOffsetInPixels(imageSize, &offset)) {
        // With the middle at (100, 100), an offset of (40, 0), p at (150, 100) and an image 200
        // wide, the sources shift by 10 / 200 = 0.05.
        shiftSources(spot, divided(p - (middle + offset), imageSize));
    }
    writeSpot(index, spot);
}

void SpotPinManager::onMoveEnd(int, const QPointF&)
{
    auto* region = qobject_cast<SpotRegionGraphicsObject*>(sender());
    if (!region)
        return;
    lastDraggedTarget = region->isTarget();
    // Nudging is refused while this is non-zero, so it has to be cleared when the drag ends.
    grabOffset = QPointF(0, 0);
    commitMove();
}

// Ends a drag or a nudge burst. Code that calls it ahead of the timer stops the timer first, or
// the same move would be committed twice.
void SpotPinManager::commitMove()
{
    pathManager->resumeComputations();
    if (control)
        control->commitPendingUndo(QStringLiteral("%1;;%2").arg(tr("Spot Heal"), tr("Moved")));
}

void SpotPinManager::nudgeActiveLayer(int key, Qt::KeyboardModifiers modifiers)
{
    if (active == -1 || !indexAt(active).isValid() || grabOffset != QPointF(0, 0) || !control)
        return;
    // Only the first key of a burst opens the undo step; later ones find the timer running and add
    // to it.
    if (!commitTimer->isActive()) {
        pathManager->deferComputations();
        control->markPendingUndo();
    }
    commitTimer->start();
    // Steps in the preview's units: a thousandth of the image at scale 1.
    const SpotRegionGraphicsObject* target = pins[active].target;
    const double scale = target->parentItem() && target->parentItem()->parentItem()
        ? target->parentItem()->parentItem()->scale() * target->parentItem()->scale()
        : 1.0;
    // At a combined scale of 2 the step is 0.0005, or 0.005 with Shift, so a larger scale doesn't
    // make a key press jump further. A scale of zero or less counts as 1, which avoids dividing by
    // zero.
    const double step = 0.001 / (scale > 0 ? scale : 1.0) * (modifiers & Qt::ShiftModifier ? 10 : 1);
    QPointF delta;
    switch (key) {
    case Qt::Key_Left: delta = QPointF(-step, 0); break;
    case Qt::Key_Up: delta = QPointF(0, -step); break;
    case Qt::Key_Right: delta = QPointF(step, 0); break;
    case Qt::Key_Down: delta = QPointF(0, step); break;
    default: break;
    }
    SpotFixInfo spot = spotAt(active);
    const bool hasPoints = !spot.stroke().points().isEmpty();
    QPointF offset;
    if (lastDraggedTarget) {
        if (hasPoints)
            spot.translate(delta);
    } else if (hasPoints && spot.sourceOffsetInPixels(imageSize, &offset)) {
        shiftSources(spot, delta);
    }
    writeSpot(active, spot);
}

void SpotPinManager::onContextMenu(int row, QGraphicsSceneContextMenuEvent* event)
{
    if (!event || row < 0 || row >= pins.size())
        return;
    QMenu menu(event->widget());
    const int mode = layerBlendMode(row);
    QAction* heal = menu.addAction(tr("Heal"));
    heal->setCheckable(true);
    heal->setChecked(mode == 2);
    QAction* clone = menu.addAction(tr("Clone"));
    clone->setCheckable(true);
    clone->setChecked(mode == 1);
    menu.addSeparator();
    QAction* remove = menu.addAction(tr("Delete"));
    menu.addSeparator();
    QMenu* outlines = menu.addMenu(tr("Show Outlines"));
    // The order must match ShowRegionsPolicy, since the position in the array is used as the
    // policy's value.
    const QString names[4] = {tr("Auto"), tr("Always"), tr("Active"), tr("Never")};
    QAction* policies[4];
    for (int i = 0; i < 4; ++i) {
        policies[i] = outlines->addAction(names[i]);
        policies[i]->setCheckable(true);
        policies[i]->setChecked(int(policy) == i);
    }
    menu.addSeparator();
    // Undoable like every spot edit, so no question first.
    QAction* removeAll = menu.addAction(tr("Delete All"));
    // Waits until the menu closes and returns null if it was dismissed.
    QAction* chosen = menu.exec(onScreen(event->screenPos()));
    if (!chosen)
        return;
    if (chosen == remove)
        deleteLayer(row);
    else if (chosen == removeAll)
        emit resetRequested();
    else if (chosen == heal && mode != 2)
        setLayerBlendMode(row, 2);
    else if (chosen == clone && mode != 1)
        setLayerBlendMode(row, 1);
    // An action handled above matches none of these, so the loop does nothing for it.
    for (int i = 0; i < 4; ++i)
        if (chosen == policies[i])
            setShowRegionsPolicy(ShowRegionsPolicy(i));
}
