/*
 * Lays out a two-level model, categories and their presets, as a grid, and gives frames only to
 * what lies in or close to the revealed rectangle. A model change recounts and resizes the content
 * and starts a short timer; updateRevealedItems then swaps frames with the pool and asks for
 * missing thumbnails. Finished renders are written to the model, whose dataChanged carries them to
 * the frames. The selection model's current index is the current preset. The menu commands act on
 * contextIndex_, which is set for as long as a menu or the delete shortcut runs, and initialize
 * has to come before anything that needs the models.
 */
#include "BrowseGraphicsWidget.h"

#include "BrowseCategoryControlFrame.h"
#include "BrowseControlFrame.h"
#include "MenuText.h"

#include <QGraphicsSceneContextMenuEvent>
#include "BrowseControlMaster.h"
#include "GraphicsSpacerItem.h"
#include "BrowsePresetsModel.h"
#include "BrowsePresetsProxyModel.h"
#include "BrowseRenderer.h"
#include "HiDpiPixmap.h"
#include "LvInputDialog.h"
#include "Preset.h"
#include "PresetEditor.h"
#include "PresetManager.h"
#include "WindowUtils.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QAction>
#include <QItemSelectionModel>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kHeaderHeight = 30;

// qFuzzyCompare is relative, so next to 0 it accepts nothing but 0. Shifted by one, 0 and 1e-13
// count as equal.
bool fuzzyEqual(qreal a, qreal b)
{
    return qFuzzyCompare(1.0 + a, 1.0 + b);
}

// Stored beside a picture that was not rendered for a particular area. showCachedThumbnail reads
// the negative size as nothing cached and asks again, so a failed render is retried when its
// preset next gets a frame.
const QSize kNoRenderSize(-1, -1);

// Shown for a render that failed; drawn when the picture is not installed.
QPixmap loadFailedPixmap()
{
    QPixmap pixmap = loadHiDpiPixmap(QStringLiteral(":/res/corrupt.png"));
    if (!pixmap.isNull())
        return pixmap;
    pixmap = QPixmap(48, 36);
    pixmap.fill(QColor(70, 70, 70));
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(200, 80, 80), 2));
    painter.drawRect(QRect(14, 8, 20, 20));
    painter.drawLine(14, 28, 34, 8);
    return pixmap;
}

// An invalid index gives an empty string, which in turn makes a null QUuid.
QString idOf(const QModelIndex& index)
{
    return index.data(BrowsePresetsModel::IdRole).toString();
}

} // namespace

BrowseGraphicsWidget::BrowseGraphicsWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent), selectionModel_(new QItemSelectionModel(nullptr, this)), revealTimer_(new QTimer(this)),
      parkingItem_(new GraphicsSpacerItem(this)), failedPixmap_(loadFailedPixmap())
{
    // Hiding this one item keeps everything parked under it out of sight.
    parkingItem_->hide();
    controlMaster_ = new BrowseControlMaster(this);
    controlMaster_->setParkingItem(parkingItem_);
    // The four actions are made once and shared by the menus. They carry no preset or category of
    // their own; the slots read contextIndex_ for that.
    editAction_ = new QAction(tr("Edit Name, Category, or Description"), this);
    deleteAction_ = new QAction(tr("Delete"), this);
    hideAction_ = new QAction(tr("Hide"), this);
    renameAction_ = new QAction(tr("Rename"), this);
    connect(editAction_, &QAction::triggered, this, &BrowseGraphicsWidget::contextEditPreset);
    connect(deleteAction_, &QAction::triggered, this, &BrowseGraphicsWidget::contextDeletePreset);
    connect(hideAction_, &QAction::triggered, this, &BrowseGraphicsWidget::contextHidePreset);
    connect(renameAction_, &QAction::triggered, this, &BrowseGraphicsWidget::contextRenameCategory);
    revealTimer_->setSingleShot(true);
    revealTimer_->setInterval(20);
    connect(revealTimer_, &QTimer::timeout, this, &BrowseGraphicsWidget::updateRevealedItems);
    // Without this flag the setFocus calls in the click handlers have no effect.
    setFlag(QGraphicsItem::ItemIsFocusable);
}

BrowseGraphicsWidget::~BrowseGraphicsWidget()
{
    // Late results must find nothing to write into.
    if (renderer_)
        renderer_->disconnect(this);
    if (proxyModel_)
        proxyModel_->disconnect(this);
    releaseAllFrames();
    // All frames are parked by now, and setting a parking item a second time deletes them while
    // the old one still lives.
    controlMaster_->setParkingItem(nullptr);
}

void BrowseGraphicsWidget::initialize(const MediaItemPtr& mediaItem, PresetManager* manager, QWindow* window)
{
    // window_ doubles as the mark that the binding is done. A call with a null window changes
    // nothing, so a later call can still bind.
    if (!window || window_)
        return;
    renderer_ = createRenderer();
    if (renderer_) {
        connect(renderer_, &FileRenderer::renderSucceeded, this, &BrowseGraphicsWidget::onRenderSucceeded);
        connect(renderer_, &FileRenderer::renderFailed, this, &BrowseGraphicsWidget::onRenderFailed);
    } else {
        qWarning("BrowseGraphicsWidget: the family made no renderer; every cell shows the failure picture");
    }
    mediaItem_ = mediaItem;
    manager_ = manager;
    window_ = window;
    // The pixel ratio and the display profile go into each render request. They belong to the
    // screen the window is on, so screenChanged reads both again.
    devicePixelRatio_ = window->devicePixelRatio();
    displayProfile_ = ColorManager::displayProfileForView(window->winId());
    connect(window, &QWindow::screenChanged, this, &BrowseGraphicsWidget::screenChanged);
    presetsModel_ = new BrowsePresetsModel(manager, this);
    proxyModel_ = new BrowsePresetsProxyModel(presetsModel_);
    // Ahead of the selection model, which would hand the current preset to
    // a neighbour the user never chose when its rows go (a search hiding it).
    connect(proxyModel_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                const QModelIndex current = selectionModel_->currentIndex();
                // If presets go, the current preset's own row is tested; if categories go, the row
                // of its category. With rows 2 to 4 of the second category leaving, a current
                // preset in row 3 there is cleared, and one in row 3 of the first category is not.
                const QModelIndex within = parent.isValid() ? current : current.parent();
                if (current.isValid() && within.parent() == parent && within.row() >= first && within.row() <= last)
                    selectionModel_->clearCurrentIndex();
            });
    selectionModel_->setModel(proxyModel_);
    // Any change of structure is answered by starting over. The counts come before the size, which
    // is worked out from them, and updateRevealedItems later builds its indexes from the same
    // counts.
    auto reset = [this] {
        // The frames' indexes die with the model's rows.
        releaseAllFrames();
        rebuildCounts();
        updateContentSize(false);
        scheduleUpdate();
    };
    connect(proxyModel_, &QAbstractItemModel::modelReset, this, reset);
    connect(proxyModel_, &QAbstractItemModel::layoutChanged, this, reset);
    connect(proxyModel_, &QAbstractItemModel::rowsInserted, this, reset);
    connect(proxyModel_, &QAbstractItemModel::rowsRemoved, this, reset);
    connect(proxyModel_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                onDataChanged(topLeft, bottomRight);
                // Opening or closing a category also arrives as changed data, so the height may
                // differ. After a mere thumbnail the size is the same and nothing is emitted.
                updateContentSize(false);
                scheduleUpdate();
            });
    // Moves the highlight among the frames in use; a frame set up later asks the selection model
    // itself. When the current index is cleared, the id sent out is null.
    connect(selectionModel_, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        for (BrowseControlFrame* frame : qAsConst(presetFrames_))
            frame->setCurrent(frame->modelIndex() == current);
        emit currentPresetIdChanged(QUuid(current.data(BrowsePresetsModel::IdRole).toString()));
    });
    rebuildCounts();
    // Forced, so sizeChanged goes out at least once even if the size equals the one held so far.
    updateContentSize(true);
    // The browser opens on the preset the manager has chosen.
    if (const Preset* chosen = manager ? manager->selectedPreset() : nullptr) {
        const QModelIndex index = proxyModel_->indexForUuid(chosen->uuid().toString());
        if (index.isValid()) {
            makeCurrent(index);
            makeVisible(index);
        }
    }
    initialised_ = true;
    // Called directly, not through the timer, so the cells of the revealed rectangle are there
    // when initialize returns.
    updateRevealedItems();
}

void BrowseGraphicsWidget::releaseAllFrames()
{
    // The frames' indexes die with the model's rows.
    for (BrowseControlFrame* frame : qAsConst(presetFrames_)) {
        releaseControlFrame(frame);
        controlMaster_->recycleControlFrame(frame);
    }
    for (BrowseCategoryControlFrame* frame : qAsConst(categoryFrames_))
        controlMaster_->recycleCategoryFrame(frame);
    presetFrames_.clear();
    categoryFrames_.clear();
}

void BrowseGraphicsWidget::releaseControlFrame(BrowseControlFrame* frame)
{
    // The order counts: cancelRender finds the render through the id behind the frame's index,
    // which the next line drops.
    cancelRender(frame);
    frame->setModelIndex(QPersistentModelIndex());
}

void BrowseGraphicsWidget::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // Rows without a valid parent are categories; updateRevealedItems refreshes their headers.
    if (!topLeft.parent().isValid())
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QModelIndex index = topLeft.sibling(row, 0);
        // A preset without a frame needs nothing here, as setupControlFrame reads the model when
        // it gets one.
        BrowseControlFrame* frame = presetFrames_.value(idOf(index), nullptr);
        if (!frame)
            continue;
        frame->setText(index.data(Qt::DisplayRole).toString());
        // Has to follow setText, which puts the name into the tooltip whenever the name changes.
        frame->setToolTip(index.data(BrowsePresetsModel::DescriptionRole).toString());
        frame->setPixmap(index.data(BrowsePresetsModel::PixmapRole).value<QPixmap>(),
                         index.data(BrowsePresetsModel::PixmapSizeRole).toSize());
    }
}

void BrowseGraphicsWidget::setupControlFrame(BrowseControlFrame* frame, const QModelIndex& index)
{
    frame->setParentItem(this);
    frame->setModelIndex(index);
    frame->setText(index.data(Qt::DisplayRole).toString());
    frame->setCurrent(index == selectionModel_->currentIndex());
    frame->setToolTip(index.data(BrowsePresetsModel::DescriptionRole).toString());
    // Reads the frame's thumbnail area, so the frame must have its cell size before it gets here.
    showCachedThumbnail(frame, index);
}

void BrowseGraphicsWidget::showCachedThumbnail(BrowseControlFrame* frame, const QModelIndex& index)
{
    // A cell of 150 x 150 wants 140 x 120. If the model holds a render for 90 x 70, from a cell of
    // 100 x 100, that picture is shown scaled up while a new one is requested.
    const QSize wanted = frame->pixmapSize();
    const QSize stored = index.data(BrowsePresetsModel::PixmapSizeRole).toSize();
    if (stored.width() < 0 || stored.height() < 0)
        frame->setPixmap(QPixmap());
    else
        frame->setPixmap(index.data(BrowsePresetsModel::PixmapRole).value<QPixmap>(), stored);
    if (stored != wanted)
        requestRender(index, wanted);
}

// Finds a picture in three steps: the badge of an image that cannot be shown, then the thumbnail
// provider if one is set, then the renderer. The first two write to the model before this returns,
// so dataChanged may run inside the call; the renderer's answer comes by signal.
void BrowseGraphicsWidget::requestRender(const QModelIndex& index, const QSize& size)
{
    if (!proxyModel_)
        return;
    // An image that cannot be rendered shows why on every preset.
    if (!mediaItem_ || !mediaItem_->canBeShown()) {
        QPixmap status = mediaItem_ ? mediaItem_->validityBadge() : QPixmap();
        if (status.isNull())
            status = failedPixmap_;
        proxyModel_->setData(index, kNoRenderSize, BrowsePresetsModel::PixmapSizeRole);
        proxyModel_->setData(index, status, BrowsePresetsModel::PixmapRole);
        return;
    }
    if (thumbnailProvider_) {
        const QPixmap provided = thumbnailProvider_(proxyModel_, index);
        if (!provided.isNull()) {
            proxyModel_->setData(index, kNoRenderSize, BrowsePresetsModel::PixmapSizeRole);
            proxyModel_->setData(index, provided, BrowsePresetsModel::PixmapRole);
            return;
        }
    }
    const QString id = idOf(index);
    const Preset* preset = manager_ ? manager_->findPreset(QUuid(id)) : nullptr;
    if (!preset || !renderer_)
        return;
    const int renderId = renderer_->render(mediaItem_, size, displayProfile_, preset, devicePixelRatio_);
    // storeRender drops a result whose id is not entered here, so this relies on the renderer
    // reporting after render() has returned.
    pendingRenders_.insert(renderId, id);
}

// The table is keyed by render id, so the preset's render is found by a scan that ends at the
// first match. A frame with no render under way passes through without effect.
void BrowseGraphicsWidget::cancelRender(BrowseControlFrame* frame)
{
    const QString id = idOf(frame->modelIndex());
    for (auto it = pendingRenders_.begin(); it != pendingRenders_.end(); ++it) {
        if (it.value() != id)
            continue;
        if (renderer_)
            renderer_->cancelRender(it.key());
        // A result that still arrives after the cancel finds no entry and is dropped. The loop
        // must end here, because the erase invalidates the iterator.
        pendingRenders_.erase(it);
        return;
    }
}

// Writes a result into the model, not into the frame. The dataChanged handler takes it to the
// frame, and the model's copy serves as the cache when the preset is scrolled back into sight.
void BrowseGraphicsWidget::storeRender(int renderId, const QPixmap& pixmap, const QSize& size)
{
    const auto pending = pendingRenders_.constFind(renderId);
    if (pending == pendingRenders_.constEnd())
        return;
    BrowseControlFrame* frame = presetFrames_.value(pending.value(), nullptr);
    if (!frame)
        return;
    pendingRenders_.remove(renderId);
    // The size goes first: a frame takes both when it hears of the pixmap.
    proxyModel_->setData(frame->modelIndex(), size, BrowsePresetsModel::PixmapSizeRole);
    proxyModel_->setData(frame->modelIndex(), pixmap, BrowsePresetsModel::PixmapRole);
}

void BrowseGraphicsWidget::onRenderSucceeded(int renderId, const QPixmap& pixmap, const QSize& requestedSize)
{
    storeRender(renderId, pixmap, requestedSize);
}

void BrowseGraphicsWidget::onRenderFailed(int renderId, const QSize&)
{
    storeRender(renderId, failedPixmap_, kNoRenderSize);
}

void BrowseGraphicsWidget::screenChanged()
{
    if (!window_)
        return;
    devicePixelRatio_ = window_->devicePixelRatio();
    displayProfile_ = ColorManager::displayProfileForView(window_->winId());
    refreshRevealedThumbnails();
}

// Asks again whatever is stored. After a change of screen the cells keep their size, so
// showCachedThumbnail would see a matching render and request nothing.
void BrowseGraphicsWidget::refreshRevealedThumbnails()
{
    for (BrowseControlFrame* frame : qAsConst(presetFrames_)) {
        cancelRender(frame);
        requestRender(frame->modelIndex(), frame->pixmapSize());
    }
}

void BrowseGraphicsWidget::rebuildCounts()
{
    // Entry k holds the number of presets in top-level row k of the proxy. The layout code walks
    // this list, so it must be rebuilt whenever rows come, go or move.
    categoryCounts_.clear();
    if (!proxyModel_)
        return;
    for (int row = 0; row < proxyModel_->rowCount(); ++row)
        categoryCounts_ << proxyModel_->rowCount(proxyModel_->index(row, 0));
}

QSizeF BrowseGraphicsWidget::cellSize() const
{
    // A viewport 400 wide with 3 columns gives cells 133.33 wide and 133 high: the fraction lets
    // the columns fill the width, the whole height keeps rows from drifting off the pixels.
    // setColumns keeps the divisor at 1 or more.
    const qreal width = qreal(viewportSize_.width()) / columnCount_;
    return QSizeF(width, std::round(width));
}

int BrowseGraphicsWidget::rowsForCount(int count) const
{
    // Rounds up: 7 presets in 3 columns give (7 + 2) / 3 = 3 rows, and none give 0.
    return (count + columnCount_ - 1) / columnCount_;
}

// Adds up the height of everything, framed or not. Two categories at 4 columns and cells of 100,
// the first open with 6 presets and the second closed, make 2 * 30 + 2 * 100 = 260. The sum has to
// agree with the positions in updateRevealedItems and makeVisible.
void BrowseGraphicsWidget::updateContentSize(bool force)
{
    const qreal h = cellSize().height();
    qreal height = kHeaderHeight * categoryCounts_.size();
    for (int k = 0; k < categoryCounts_.size(); ++k) {
        const bool expanded = proxyModel_->index(k, 0).data(BrowsePresetsModel::RevealedRole).toBool();
        if (categoryCounts_.at(k) > 0 && expanded)
            height = std::floor(height + rowsForCount(categoryCounts_.at(k)) * h);
    }
    const QSizeF size(viewportSize_.width(), height);
    if (!force && fuzzyEqual(size.width(), contentSize_.width()) && fuzzyEqual(size.height(), contentSize_.height()))
        return;
    contentSize_ = size;
    resize(size);
    emit sizeChanged(size);
}

void BrowseGraphicsWidget::setViewportSize(const QSize& size)
{
    viewportSize_ = size;
    updateContentSize(true);
    scheduleUpdate();
}

void BrowseGraphicsWidget::setColumns(int columns)
{
    // A number outside 1 to 10 is ignored, not clamped, so the count in use stays valid.
    if (columns < 1 || columns > 10 || columns == columnCount_)
        return;
    // A current preset in sight stays in sight; one scrolled away stays away.
    const QModelIndex current = selectionModel_->currentIndex();
    // presetFrames_ still mirrors the old layout here; the timer's pass exchanges the frames
    // later.
    const bool keepInSight = current.isValid() && presetFrames_.contains(idOf(current));
    columnCount_ = columns;
    // The size is announced before makeVisible, so that the view can scroll to a place beyond the
    // old end.
    updateContentSize(false);
    if (keepInSight)
        makeVisible(current);
    scheduleUpdate();
}

void BrowseGraphicsWidget::scheduleUpdate()
{
    // Code relies on this merely starting the timer: a setData inside a loop over presetFrames_
    // ends up here, and an update run on the spot would change the hash under that loop. A timer
    // already running is not restarted, so steady scrolling cannot put the update off for ever.
    if (!revealTimer_->isActive())
        revealTimer_->start();
}

void BrowseGraphicsWidget::setRevealedRect(const QRectF& rect, bool deferred)
{
    if (fuzzyEqual(rect.x(), revealedRect_.x()) && fuzzyEqual(rect.y(), revealedRect_.y())
        && fuzzyEqual(rect.width(), revealedRect_.width()) && fuzzyEqual(rect.height(), revealedRect_.height()))
        return;
    revealedRect_ = rect;
    if (deferred) {
        scheduleUpdate();
        return;
    }
    // The pass that follows covers whatever was waiting for the timer.
    revealTimer_->stop();
    updateRevealedItems();
}

// Brings the frames into line with the revealed rectangle. It first works out which headers and
// presets belong there and where, then parks the frames no longer wanted, takes frames for the
// newcomers, and last resizes and places what remains. It can be run again at any time; with
// nothing changed it takes no frame and asks for no render.
void BrowseGraphicsWidget::updateRevealedItems()
{
    if (!proxyModel_)
        return;
    const qreal top = revealedRect_.y();
    // The last pixel row still inside: a rectangle from 0 with height 300 ends at 299, so
    // something that starts at 300 is out.
    const qreal bottom = revealedRect_.y() + revealedRect_.height() - 1;
    const QSizeF cell = cellSize();
    // Keyed like the frame hashes, categories by their displayed text and presets by id, so the
    // loops below can compare by key.
    QHash<QString, RevealedItem> categories, presets;
    qreal y = 0;
    for (int k = 0; k < categoryCounts_.size(); ++k) {
        const QModelIndex category = proxyModel_->index(k, 0);
        const qreal b = y + kHeaderHeight;
        if (b >= top && y <= bottom)
            categories.insert(category.data(Qt::DisplayRole).toString(), {QPointF(0, y), category});
        const int n = categoryCounts_.at(k);
        const bool expanded = category.data(BrowsePresetsModel::RevealedRole).toBool();
        if (n > 0 && expanded) {
            const int rows = rowsForCount(n);
            // With the header ending at 30, cells 100 high and a rectangle from 250 to 449, the
            // first row is int(2.2) = 2 and the last int(4.19) = 4. For 14 presets in 4 columns,
            // which fill 4 rows, that gives the presets from 8 up to, not including, 14.
            const int firstRow = int((top - b) / cell.height());
            // The cast cuts toward zero, so when the cells begin less than one cell height below
            // the rectangle this is row 0, and the first row gets its frames a little early.
            const int lastRow = int((bottom - b) / cell.height());
            if (firstRow < rows && lastRow >= 0) {
                // firstRow is negative when the category's cells begin a cell height or more below
                // the rectangle's top.
                const int from = std::max(firstRow, 0) * columnCount_;
                const int to = std::min((std::min(lastRow, rows - 1) + 1) * columnCount_, n);
                for (int i = from; i < to; ++i) {
                    const QModelIndex preset = proxyModel_->index(i, 0, category);
                    const QPointF at((i % columnCount_) * cell.width(), b + (i / columnCount_) * cell.height());
                    presets.insert(preset.data(BrowsePresetsModel::IdRole).toString(), {at, preset});
                }
            }
            y = b + rows * cell.height();
        } else {
            // A closed or empty category takes up its header and nothing more.
            y = b;
        }
    }
    // Frames that left the rectangle go back to the pool first, so the ones
    // that came in can reuse them.
    for (auto it = presetFrames_.begin(); it != presetFrames_.end();) {
        if (presets.contains(it.key())) {
            ++it;
            continue;
        }
        releaseControlFrame(it.value());
        controlMaster_->recycleControlFrame(it.value());
        it = presetFrames_.erase(it);
    }
    for (auto it = categoryFrames_.begin(); it != categoryFrames_.end();) {
        if (categories.contains(it.key())) {
            ++it;
            continue;
        }
        controlMaster_->recycleCategoryFrame(it.value());
        it = categoryFrames_.erase(it);
    }
    // New cells are set up in reading order, so their renders leave top row
    // first, left to right.
    QStringList arriving;
    for (auto it = presets.cbegin(); it != presets.cend(); ++it) {
        if (!presetFrames_.contains(it.key()))
            arriving << it.key();
    }
    // A QHash gives its keys in no useful order, so the order is regained from the positions. They
    // are compared in whole pixels, so that cells of one row count as level.
    std::sort(arriving.begin(), arriving.end(), [&presets](const QString& a, const QString& b) {
        const QPointF pa = presets.value(a).position, pb = presets.value(b).position;
        const int ya = qRound(pa.y()), yb = qRound(pb.y());
        return ya != yb ? ya < yb : qRound(pa.x()) < qRound(pb.x());
    });
    for (const QString& key : qAsConst(arriving)) {
        BrowseControlFrame* frame = controlMaster_->takeControlFrame(
            [this](BrowseControlFrame* made) { connectControlFrame(made); });
        frame->setParentItem(this);
        // Entered before the set-up: a request may write a picture to the model at once, and
        // onDataChanged looks the frame up here to deliver it.
        presetFrames_.insert(key, frame);
        // Comes before the set-up, which takes the size of the wanted thumbnail from the frame.
        frame->setFrameSize(cell);
        frame->setPos(presets.value(key).position);
        setupControlFrame(frame, presets.value(key).index);
        frame->show();
    }
    for (auto it = presets.cbegin(); it != presets.cend(); ++it) {
        BrowseControlFrame* frame = presetFrames_.value(it.key());
        // True for a kept frame after the columns or the viewport changed. Newcomers already have
        // the cell's size, so their thumbnail is not requested twice.
        if (!fuzzyEqual(frame->frameSize().width(), cell.width())
            || !fuzzyEqual(frame->frameSize().height(), cell.height())) {
            // Refits the old picture to the new cell, where it stays until the new render arrives.
            frame->setFrameSize(cell);
            cancelRender(frame);
            requestRender(frame->modelIndex(), frame->pixmapSize());
        }
        frame->setPos(it.value().position);
    }
    for (auto it = categories.cbegin(); it != categories.cend(); ++it) {
        // operator[] enters a null pointer for a category without a frame, and the reference lets
        // the assignment below fill that entry.
        BrowseCategoryControlFrame*& frame = categoryFrames_[it.key()];
        if (!frame) {
            frame = controlMaster_->takeCategoryFrame(
                [this](BrowseCategoryControlFrame* made) { connectCategoryFrame(made); });
            frame->setParentItem(this);
        }
        // Set on kept headers too: a category can change its row or be opened and closed while its
        // text, and so its key, stays the same.
        frame->setModelIndex(it.value().index);
        frame->setText(it.key());
        frame->setRevealed(it.value().index.data(BrowsePresetsModel::RevealedRole).toBool());
        frame->setFrameSize(QSizeF(viewportSize_.width(), kHeaderHeight));
        frame->setPos(it.value().position);
        frame->show();
    }
    emit revealedItemsUpdated();
}

// Runs once in a frame's life, while the frame goes on to show many presets. The handlers
// therefore capture the frame and read its index when the click comes; an index captured here
// would belong to an earlier preset.
void BrowseGraphicsWidget::connectControlFrame(BrowseControlFrame* made)
{
    connect(made, &BrowseControlFrame::pixmapClicked, this, [this, made] {
        // A half-hidden cell comes fully into sight.
        const QModelIndex index = made->modelIndex();
        if (index.flags() & Qt::ItemIsSelectable) {
            selectionModel_->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            makeVisible(index);
        }
        setFocus(Qt::MouseFocusReason);
    });
    connect(made, &BrowseControlFrame::pixmapToggleClicked, this, [this, made] {
        toggle(made->modelIndex());
        setFocus(Qt::MouseFocusReason);
    });
    // An extending click changes neither the selection nor the current
    // preset: a grid has one current preset, nothing to extend.
    connect(made, &BrowseControlFrame::pixmapActivated, this,
            [this, made] { emit thumbnailActivated(QUuid(idOf(made->modelIndex()))); });
    connect(made, &BrowseControlFrame::contextMenuRequested, this,
            [this](const QModelIndex& index, QGraphicsSceneContextMenuEvent* event) {
                showPresetMenu(index, dialogParent(), event->screenPos());
            });
}

void BrowseGraphicsWidget::connectCategoryFrame(BrowseCategoryControlFrame* made)
{
    // Writes the new state to the model and leaves the header alone. The dataChanged handler
    // resizes the content and schedules the update that turns the arrow.
    connect(made, &BrowseCategoryControlFrame::revealedClicked, this, [this, made] {
        const QModelIndex index = made->modelIndex();
        proxyModel_->setData(index, !index.data(BrowsePresetsModel::RevealedRole).toBool(),
                             BrowsePresetsModel::RevealedRole);
    });
    connect(made, &BrowseCategoryControlFrame::contextMenuRequested, this,
            [this](const QModelIndex& index, QGraphicsSceneContextMenuEvent* event) {
                showCategoryMenu(index, dialogParent(), event->screenPos());
            });
}

void BrowseGraphicsWidget::makeCurrent(const QModelIndex& index)
{
    // The selection is replaced first, so it already holds the preset when currentChanged goes
    // out.
    selectionModel_->select(index, QItemSelectionModel::ClearAndSelect);
    selectionModel_->setCurrentIndex(index, QItemSelectionModel::Select);
}

// Lists the presets in the order the arrow keys walk them, closed categories included. With 3
// columns and categories A of 4 and B of 2 presets, across gives A0 A1 A2 A3 B0 B1, and down gives
// A0 A3 B0 A1 B1 A2.
QModelIndexList BrowseGraphicsWidget::navigationOrder(Qt::Orientation direction) const
{
    struct Entry
    {
        int column, category, row;
        QModelIndex index;
    };
    QVector<Entry> entries;
    for (int k = 0; proxyModel_ && k < proxyModel_->rowCount(); ++k) {
        const QModelIndex category = proxyModel_->index(k, 0);
        for (int row = 0; row < proxyModel_->rowCount(category); ++row)
            entries.push_back({row % columnCount_, k, row, proxyModel_->index(row, 0, category)});
    }
    // Down and up go column by column, each top to bottom through all categories.
    if (direction == Qt::Vertical)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.column < b.column; });
    QModelIndexList order;
    for (const Entry& entry : qAsConst(entries))
        order << entry.index;
    return order;
}

void BrowseGraphicsWidget::moveCurrent(Qt::Orientation direction, bool forward)
{
    const QModelIndex current = selectionModel_->currentIndex();
    // Nothing is current, or a category is: start at the first preset instead of moving.
    if (!current.isValid() || !current.parent().isValid()) {
        ensureSomethingCurrent();
        return;
    }
    const QModelIndexList order = navigationOrder(direction);
    // With a single preset there is nowhere to go, and the current one stays. Callers that are
    // about to remove it have to reckon with that.
    if (order.size() < 2)
        return;
    const int at = order.indexOf(current);
    const int count = int(order.size());
    // Wraps at both ends. Among 5 presets, back from the first is (0 + 4) % 5 = 4, the last, and
    // forward from the last is (4 + 1) % 5 = 0. Adding count - 1 instead of subtracting 1 keeps
    // the left side of the modulo from going negative.
    const QModelIndex target = order.at(((at < 0 ? 0 : at) + (forward ? 1 : count - 1)) % count);
    // Opened before makeVisible, so the content has grown to hold the target by the time the view
    // is asked to scroll there.
    if (!target.parent().data(BrowsePresetsModel::RevealedRole).toBool())
        proxyModel_->setData(target.parent(), true, BrowsePresetsModel::RevealedRole);
    makeCurrent(target);
    makeVisible(target);
}

void BrowseGraphicsWidget::toggle(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    if (index == selectionModel_->currentIndex()) {
        // Clearing the current index leaves the selection as it was, so the preset has to be
        // deselected separately.
        selectionModel_->clearCurrentIndex();
        selectionModel_->select(index, QItemSelectionModel::Deselect);
        makeVisible(index);
    } else if (index.flags() & Qt::ItemIsSelectable) {
        // No clearing here: presets selected earlier stay selected, and this one becomes current
        // beside them.
        selectionModel_->select(index, QItemSelectionModel::Select);
        selectionModel_->setCurrentIndex(index, QItemSelectionModel::Select);
        makeVisible(index);
    }
}

// Returns true if something was current already or could be made so, and false when no category
// has a preset. The choice is the first preset of the first category that has one, opened if it
// was closed.
bool BrowseGraphicsWidget::ensureSomethingCurrent()
{
    if (selectionModel_->currentIndex().isValid())
        return true;
    for (int k = 0; k < categoryCounts_.size(); ++k) {
        if (categoryCounts_.at(k) <= 0)
            continue;
        const QModelIndex category = proxyModel_->index(k, 0);
        if (!category.data(BrowsePresetsModel::RevealedRole).toBool())
            proxyModel_->setData(category, true, BrowsePresetsModel::RevealedRole);
        makeCurrent(proxyModel_->index(0, 0, category));
        return true;
    }
    return false;
}

// Works out the cell's place without needing a frame, so it can scroll to a preset far out of
// sight. For row 5 with 4 columns and cells of 100, in a category that follows an open one of 6
// presets, the offset is 30 + 200 = 230 and the cell lies at (100, 360).
void BrowseGraphicsWidget::makeVisible(const QModelIndex& index)
{
    if (!index.parent().isValid())
        return;
    const QSizeF cell = cellSize();
    qreal offset = 0;
    for (int k = 0; k < index.parent().row() && k < categoryCounts_.size(); ++k) {
        offset += kHeaderHeight;
        if (categoryCounts_.at(k) > 0 && proxyModel_->index(k, 0).data(BrowsePresetsModel::RevealedRole).toBool())
            offset += rowsForCount(categoryCounts_.at(k)) * cell.height();
    }
    const QRectF area((index.row() % columnCount_) * cell.width(),
                      (index.row() / columnCount_) * cell.height() + kHeaderHeight + offset, cell.width(),
                      cell.height());
    ensureVisible(area, 8, 8);
}

QString BrowseGraphicsWidget::currentPresetId() const
{
    const QModelIndex current = selectionModel_->currentIndex();
    // A current category counts as no current preset and gives an empty string.
    return current.parent().isValid() ? current.data(BrowsePresetsModel::IdRole).toString() : QString();
}

bool BrowseGraphicsWidget::confirmDelete(Preset* preset)
{
    QWidget* parent = scene() && !scene()->views().isEmpty() ? scene()->views().first() : nullptr;
    return PresetEditor::confirmDelete(parent, preset);
}

QWidget* BrowseGraphicsWidget::dialogParent() const
{
    // The first view of the scene, or null while the grid is in no scene or in one without a view.
    return scene() && !scene()->views().isEmpty() ? scene()->views().first() : nullptr;
}

void BrowseGraphicsWidget::deleteOrHideSelectedPreset()
{
    // A second Delete while the question is open must not act again.
    if (busy_ || !manager_)
        return;
    const QModelIndex current = selectionModel_->currentIndex();
    Preset* preset = current.parent().isValid() ? manager_->findPreset(QUuid(idOf(current))) : nullptr;
    if (!preset)
        return;
    // Sets up what runMenu sets up for a menu, so the same commands serve the shortcut.
    contextIndex_ = current;
    dialogParent_ = dialogParent();
    busy_ = true;
    if (preset->isFactory())
        contextHidePreset();
    else
        contextDeletePreset();
    busy_ = false;
    dialogParent_ = nullptr;
    contextIndex_ = QPersistentModelIndex();
}

void BrowseGraphicsWidget::runMenu(QMenu& menu, QWidget* parent, const QModelIndex& index, const QPoint& screenPos)
{
    // exec blocks, and the slot of the chosen action runs before it returns. The slots thus find
    // the index and the parent in place, and both are dropped once the menu has closed.
    contextIndex_ = index;
    dialogParent_ = parent;
    // A point off every screen would open the menu out of sight.
    menu.exec(nearestPointOnAScreen(screenPos));
    contextIndex_ = QPersistentModelIndex();
    dialogParent_ = nullptr;
}

void BrowseGraphicsWidget::showPresetMenu(const QModelIndex& index, QWidget* parent, const QPoint& screenPos)
{
    if (!index.isValid() || !index.parent().isValid() || !manager_)
        return;
    // A right click on another preset makes it current first, so the command and the highlight
    // concern the same one. What was selected before stays selected.
    if (index != selectionModel_->currentIndex()) {
        selectionModel_->select(index, QItemSelectionModel::Select);
        selectionModel_->setCurrentIndex(index, QItemSelectionModel::Select);
    }
    const Preset* preset = manager_->findPreset(QUuid(idOf(index)));
    if (!preset)
        return;
    QMenu menu(parent);
    // Both names go in through one arg() call, so a "%2" inside the category's name is not taken
    // for a placeholder.
    menu.addAction(QStringLiteral("%1 > %2")
                       .arg(index.parent().data(BrowsePresetsModel::NameRole).toString(),
                            index.data(BrowsePresetsModel::NameRole).toString()))
        ->setEnabled(false);
    menu.addSeparator();
    // A factory preset can be hidden but neither edited nor deleted from here.
    if (preset->isFactory()) {
        menu.addAction(hideAction_);
    } else {
        menu.addAction(editAction_);
        menu.addAction(deleteAction_);
    }
    runMenu(menu, parent, index, screenPos);
}

void BrowseGraphicsWidget::showCategoryMenu(const QModelIndex& index, QWidget* parent, const QPoint& screenPos)
{
    // The reverse of the preset menu's test: a category has a valid index but no valid parent.
    if (!index.isValid() || index.parent().isValid())
        return;
    QMenu menu(parent);
    menu.addAction(MenuText::literal(index.data(BrowsePresetsModel::NameRole).toString()))->setEnabled(false);
    menu.addSeparator();
    menu.addAction(renameAction_);
    runMenu(menu, parent, index, screenPos);
}

QString BrowseGraphicsWidget::filter() const
{
    return proxyModel_ ? proxyModel_->filterText() : QString();
}

void BrowseGraphicsWidget::setFilter(const QString& text)
{
    // Before initialize there is no proxy; the text is then ignored and not kept for later.
    if (proxyModel_)
        proxyModel_->setFilterText(text);
}

void BrowseGraphicsWidget::setAcceptFunction(const AcceptFunction& accept)
{
    if (proxyModel_)
        proxyModel_->setFilterPredicate(accept);
}

void BrowseGraphicsWidget::clearAcceptFunction()
{
    if (proxyModel_)
        proxyModel_->clearFilterPredicate();
}

void BrowseGraphicsWidget::reloadAndSelect(const QUuid& presetId)
{
    // Cleared ahead of the reload, which replaces the rows. A caller that wants to keep the
    // current preset must read its id before calling; a null or unknown id leaves nothing current.
    selectionModel_->clear();
    if (presetsModel_)
        presetsModel_->reload();
    const QModelIndex again = proxyModel_ ? proxyModel_->indexForUuid(presetId.toString()) : QModelIndex();
    if (again.isValid()) {
        makeCurrent(again);
        makeVisible(again);
    }
}

void BrowseGraphicsWidget::contextEditPreset()
{
    Preset* preset = contextIndex_.isValid() && manager_ ? manager_->findPreset(QUuid(idOf(contextIndex_))) : nullptr;
    if (!preset)
        return;
    QString name = preset->presetName(), category = preset->presetCategory(),
            description = preset->presetDescription();
    // The dialog works on the three strings passed in; on false they are thrown away and the
    // preset stays as it was.
    if (!editPreset(preset, name, category, description))
        return;
    const QUuid id = preset->uuid();
    // Name and description go through the model, so that dataChanged can update the cell in place.
    if (name != preset->presetName())
        proxyModel_->setData(contextIndex_, name, BrowsePresetsModel::NameRole);
    if (description != preset->presetDescription())
        proxyModel_->setData(contextIndex_, description, BrowsePresetsModel::DescriptionRole);
    // Comes last: a new category means a new parent row, which takes a reload, and contextIndex_
    // cannot be counted on after that.
    if (category != preset->presetCategory()) {
        preset->setPresetCategory(category);
        reloadAndSelect(id);
    }
}

void BrowseGraphicsWidget::contextDeletePreset()
{
    Preset* preset = contextIndex_.isValid() && manager_ ? manager_->findPreset(QUuid(idOf(contextIndex_))) : nullptr;
    // The tests run left to right, so the question is not asked for a factory preset or one that
    // no longer exists.
    if (!preset || preset->isFactory() || !confirmDelete(preset))
        return;
    // The next preset becomes current.
    moveCurrent(Qt::Horizontal, true);
    // Held as an id, since an index would not outlive the reload.
    const QUuid next(idOf(selectionModel_->currentIndex()));
    removePresetFiles(preset);
    manager_->deletePreset(preset);
    reloadAndSelect(next == preset->uuid() ? QUuid() : next);
}

void BrowseGraphicsWidget::contextHidePreset()
{
    Preset* preset = contextIndex_.isValid() && manager_ ? manager_->findPreset(QUuid(idOf(contextIndex_))) : nullptr;
    if (preset && preset->isFactory())
        setPresetHidden(preset, true);
}

void BrowseGraphicsWidget::setPresetHidden(Preset* preset, bool hidden)
{
    if (!preset || !manager_)
        return;
    // The current preset is remembered across the reload, so hiding or showing some other preset
    // does not move it.
    QUuid keep(idOf(selectionModel_->currentIndex()));
    if (keep == preset->uuid()) {
        moveCurrent(Qt::Horizontal, true);
        keep = QUuid(idOf(selectionModel_->currentIndex()));
        // moveCurrent had no other preset to go to. The null id leaves nothing current after the
        // reload.
        if (keep == preset->uuid())
            keep = QUuid();
    }
    manager_->setPresetHidden(preset, hidden);
    reloadAndSelect(keep);
}

void BrowseGraphicsWidget::contextRenameCategory()
{
    if (!contextIndex_.isValid() || contextIndex_.parent().isValid() || !manager_)
        return;
    LvInputDialog dialog(dialogParent_, Qt::Window | Qt::FramelessWindowHint);
    dialog.setLabelText(tr("Name:"));
    dialog.setTextValue(contextIndex_.data(BrowsePresetsModel::NameRole).toString());
    // Just above the pointer that chose the command.
    dialog.placeAbove(QCursor::pos());
    // The dialog runs an event loop in which the model may change, so the category is checked
    // again before it is used.
    if (dialog.exec() != QDialog::Accepted || !contextIndex_.isValid())
        return;
    // Taken as typed; a blank name would move every preset of the category
    // into none.
    const QString name = dialog.textValue();
    if (name.trimmed().isEmpty())
        return;
    const QUuid keep(idOf(selectionModel_->currentIndex()));
    // The presets are collected first and changed afterwards, so the walk over the rows does not
    // depend on what a new category does to the model.
    QList<Preset*> members;
    for (int row = 0; row < proxyModel_->rowCount(contextIndex_); ++row)
        if (Preset* preset = manager_->findPreset(QUuid(idOf(proxyModel_->index(row, 0, contextIndex_)))))
            members << preset;
    for (Preset* preset : qAsConst(members))
        preset->setPresetCategory(name);
    // One reload after the last change regroups the presets under the new name and brings back the
    // current one.
    reloadAndSelect(keep);
}
