/*
 * Lays out a two-level model, folders with files under them, as headers and rows of cells, and
 * keeps cells just for the rows in the revealed rect. A changed rect or column count leads to
 * updateRevealedItems(), at once or by timer, which returns cells to the pool, takes new ones and
 * asks for their thumbnails. A file is parsed on a one-thread pool first and rendered afterwards,
 * and both results are written to the model, not to the cell. Paths tie cells, parse jobs and
 * renders together, so an answer can be matched or dropped after its cell has moved on.
 */
#include "FileGraphicsWidget.h"

#include "BackgroundComputation.h"
#include "DirControlFrame.h"
#include "FileControlFrame.h"
#include "FileControlMaster.h"
#include "FileRenderer.h"
#include "FileTypes.h"
#include "GraphicsSpacerItem.h"
#include "HiDpiPixmap.h"
#include "ImageMediaItem.h"
#include "Importer.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMap>
#include <QPainter>
#include <QThreadPool>
#include <QTimer>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kRevealDelayMs = 20;
constexpr int kParseWaitMs = 4000;
// The item of a card file as a scan builds it: place, modification time,
// type and pixel size, with its metadata (orientation among it); a file
// whose size cannot be read is marked invalid.
MediaItemPtr parseCardFile(const QString& path)
{
    // Runs on the parse pool's thread, so it works from the path alone and touches neither widget
    // nor model.
    const std::shared_ptr<ImageMediaItem> item = Importer::itemForFile(QFileInfo(path));
    item->setLoaded(true);
    return item;
}

QPixmap drawnCorruptPixmap()
{
    QPixmap pixmap = loadHiDpiPixmap(QStringLiteral(":/res/corrupt.png"));
    if (!pixmap.isNull())
        return pixmap;
    // Stand-by picture for when the resource cannot be loaded, so that a failed file still shows
    // something. The cross spans 24 x 24 around (32, 24), the middle of the 64 x 48 ground.
    pixmap = QPixmap(64, 48);
    pixmap.fill(QColor(0x46, 0x46, 0x46));
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(0xd8, 0x4a, 0x4a), 3));
    painter.drawLine(20, 12, 44, 36);
    painter.drawLine(44, 12, 20, 36);
    return pixmap;
}

QString pathOf(const QModelIndex& index)
{
    // The path is the key of the cell, parse and render tables because it outlives row changes,
    // which a plain index does not.
    return index.data(FileGraphicsWidget::PathRole).toString();
}

} // namespace

FileGraphicsWidget::FileGraphicsWidget(RequestServer* requestServer, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , revealTimer_(new QTimer(this))
    , parkingItem_(new GraphicsSpacerItem(this))
    , renderer_(new FileRenderer(requestServer, this))
    , corruptPixmap_(drawnCorruptPixmap())
    , controlMaster_(new FileControlMaster(this))
    , selectionModel_(new QItemSelectionModel(nullptr, this))
    , parsePool_(new QThreadPool(this))
{
    revealTimer_->setSingleShot(true);
    revealTimer_->setInterval(kRevealDelayMs);
    connect(revealTimer_, &QTimer::timeout, this, &FileGraphicsWidget::updateRevealedItems);
    connect(renderer_, &FileRenderer::renderSucceeded, this, &FileGraphicsWidget::onRenderSucceeded);
    connect(renderer_, &FileRenderer::renderFailed, this, &FileGraphicsWidget::onRenderFailed);
    // Children of a hidden item are hidden too, so moving a cell under this one is enough to take
    // it off the screen.
    parkingItem_->hide();
    controlMaster_->setParkingItem(parkingItem_);
    parsePool_->setMaxThreadCount(1);
}

FileGraphicsWidget::~FileGraphicsWidget()
{
    // Detaching returns every cell to the pool and cancels its work; setting the parking item to
    // null then deletes the pooled cells while the item tree still exists.
    detachModel();
    controlMaster_->setParkingItem(nullptr);
    // A job still running would hand its result to this widget: cancel
    // first, so its finished step never runs, then wait for the thread.
    for (int id : qAsConst(parseJobs_))
        BackgroundComputation::cancel(id);
    parseJobs_.clear();
    parsePool_->waitForDone(kParseWaitMs);
}

bool FileGraphicsWidget::isRevealPending() const
{
    return revealTimer_->isActive();
}

// Cells are as high as wide, but with a whole-number height, so that rows start on whole pixels:
// 800 pixels in 3 columns give about 266.67 x 267.
QSizeF FileGraphicsWidget::cellSize() const
{
    const qreal width = qreal(viewportSize_.width()) / columns_;
    // At least 1, so that row arithmetic never divides by zero.
    const qreal height = std::max<qreal>(1.0, std::round(width));
    return QSizeF(width, height);
}

// Rounds up, so a short last row counts in full: 7 files in 3 columns take 2 + 1 = 3 rows, and no
// files take none.
int FileGraphicsWidget::gridRowCount(int files) const
{
    return files / columns_ + (files % columns_ ? 1 : 0);
}

// Adds up the headers above the folder and the rows of those folders among them that are open.
// This has to stay in step with updateContentSize() and updateRevealedItems(), which walk the same
// layout; otherwise makeVisible() would scroll to the wrong place.
qreal FileGraphicsWidget::folderTop(int folderRow) const
{
    const qreal cellHeight = cellSize().height();
    qreal y = 0;
    for (int r = 0; r < folderRow && r < folderFileCounts_.size(); ++r) {
        y += kHeaderHeight;
        const int n = folderFileCounts_[r];
        if (n > 0 && model_->index(r, 0).data(RevealedRole).toBool())
            y += gridRowCount(n) * cellHeight;
    }
    return y;
}

// Each folder costs a header and each open one its rows as well: two folders, one of them open
// with 7 files in 3 columns of 267 high cells, give two headers plus 801. `force` announces the
// size even when it has not changed.
void FileGraphicsWidget::updateContentSize(bool force)
{
    const qreal cellHeight = cellSize().height();
    qreal height = kHeaderHeight * folderFileCounts_.size();
    for (int r = 0; r < folderFileCounts_.size(); ++r) {
        const int n = folderFileCounts_[r];
        if (n > 0 && model_ && model_->index(r, 0).data(RevealedRole).toBool())
            height = int(height + gridRowCount(n) * cellHeight);
    }
    const QSizeF size(viewportSize_.width(), int(height));
    if (!force && size == contentSize_)
        return;
    contentSize_ = size;
    resize(size);
    emit sizeChanged(size);
}

void FileGraphicsWidget::setViewportSize(const QSize& size)
{
    // No pass is started here; the view sends its revealed rect right after this call.
    viewportSize_ = size;
    updateContentSize(true);
}

void FileGraphicsWidget::setColumns(int columns)
{
    if (columns < 1 || columns > kMaxColumns || columns == columns_)
        return;
    QModelIndex remembered;
    // The current file is followed only if it has a cell now. If the user has scrolled away from
    // it, a new column count should not pull the view back.
    const QModelIndex current = selectionModel_->currentIndex();
    if (current.isValid() && fileFrames_.contains(pathOf(current)))
        remembered = current;
    columns_ = columns;
    // The new size has to reach the scene rect before makeVisible(), as the view cannot scroll
    // beyond the old one.
    updateContentSize(false);
    if (remembered.isValid())
        makeVisible(remembered);
    restartReveal();
}

void FileGraphicsWidget::setRevealedRect(const QRectF& rect, bool deferred)
{
    // qFuzzyCompare() is relative and of no use against 0, a usual scroll position, hence the + 1
    // on both sides. An unchanged rect starts no pass.
    if (qFuzzyCompare(rect.x() + 1, revealedRect_.x() + 1) && qFuzzyCompare(rect.y() + 1, revealedRect_.y() + 1)
        && qFuzzyCompare(rect.width() + 1, revealedRect_.width() + 1)
        && qFuzzyCompare(rect.height() + 1, revealedRect_.height() + 1))
        return;
    revealedRect_ = rect;
    if (deferred) {
        restartReveal();
        return;
    }
    // The pass below covers whatever a waiting timer was started for.
    revealTimer_->stop();
    updateRevealedItems();
}

void FileGraphicsWidget::restartReveal()
{
    // A running timer is left alone. Starting it afresh at each scroll step would put the pass off
    // until the scrolling stops; this way one comes about every 20 ms.
    if (!revealTimer_->isActive())
        revealTimer_->start();
}

// First works out which headers and files the rect touches and where they go, then returns cells
// that are no longer wanted, then takes cells for new entries, and last places them all. Returning
// before taking lets a scroll reuse the cells that just left. Without a model both tables stay
// empty, so the pass returns every cell; detachModel() relies on that.
void FileGraphicsWidget::updateRevealedItems()
{
    const QSizeF cell = cellSize();
    const qreal top = revealedRect_.y();
    // The last pixel row inside the rect: an area of 600 from 0 ends at 599, so a row starting at
    // 600 is not revealed.
    const qreal bottom = revealedRect_.y() + revealedRect_.height() - 1;
    QMap<QString, RevealedPlacement> folders;
    QHash<QString, RevealedPlacement> files;
    if (model_) {
        qreal y = 0;
        // While rows are being added or removed the model and the stored counts can differ; the
        // smaller number keeps both lookups in range.
        const int folderCount = std::min(model_->rowCount(), int(folderFileCounts_.size()));
        for (int r = 0; r < folderCount; ++r) {
            const QModelIndex folderIndex = model_->index(r, 0);
            const qreal headerBottom = y + kHeaderHeight;
            if (top <= headerBottom && y <= bottom)
                folders.insert(pathOf(folderIndex), RevealedPlacement{QPointF(0, y), folderIndex});
            const int n = folderFileCounts_[r];
            if (n > 0 && folderIndex.data(RevealedRole).toBool()) {
                // Example with cells 100 high, 3 columns and 14 files: the folder has 5 rows. If
                // the area runs from 250 to 649 below the header, first is 2 and last is 6, cut to
                // 4, so files 6 to 13 get cells. An area ending 30 above the first row gives last
                // = -1, where truncation would give 0.
                const int rows = gridRowCount(n);
                // Floor, not truncation: an area ending just above a
                // folder's first row must not reveal it.
                int first = int(std::floor((top - headerBottom) / cell.height()));
                int last = int(std::floor((bottom - headerBottom) / cell.height()));
                if (first < rows && last >= 0) {
                    first = std::max(first, 0);
                    last = std::min(last, rows - 1);
                    // The last row may be short, so the end is also held to the file count.
                    const int end = std::min((last + 1) * columns_, n);
                    for (int i = first * columns_; i < end; ++i) {
                        const QModelIndex index = model_->index(i, 0, folderIndex);
                        const QPointF pos((i % columns_) * cell.width(), headerBottom + (i / columns_) * cell.height());
                        files.insert(pathOf(index), RevealedPlacement{pos, index});
                    }
                }
                y = headerBottom + rows * cell.height();
            } else {
                y = headerBottom;
            }
        }
    }

    for (auto it = fileFrames_.begin(); it != fileFrames_.end();) {
        if (files.contains(it.key())) {
            ++it;
            continue;
        }
        FileControlFrame* cell = it.value();
        it = fileFrames_.erase(it);
        // Has to come before the index is cleared: cancelling needs the index to recognise the
        // current file and to reset the parse state in the model.
        cancelThumbnail(cell);
        cell->setModelIndex(QPersistentModelIndex());
        controlMaster_->releaseFileControlFrame(cell);
    }
    for (auto it = dirFrames_.begin(); it != dirFrames_.end();) {
        if (folders.contains(it.key())) {
            ++it;
            continue;
        }
        DirControlFrame* cell = it.value();
        it = dirFrames_.erase(it);
        cell->setModelIndex(QPersistentModelIndex());
        controlMaster_->releaseDirControlFrame(cell);
    }

    // Reading order, so that the one-thread parse queue starts top left.
    QStringList order = files.keys();
    std::sort(order.begin(), order.end(), [&files](const QString& a, const QString& b) {
        const QPointF& pa = files[a].pos;
        const QPointF& pb = files[b].pos;
        // Positions are compared as whole pixels, so tiny differences in the computed values
        // cannot split a row.
        if (qRound(pa.y()) != qRound(pb.y()))
            return qRound(pa.y()) < qRound(pb.y());
        return qRound(pa.x()) < qRound(pb.x());
    });
    for (const QString& path : qAsConst(order)) {
        if (fileFrames_.contains(path))
            continue;
        FileControlFrame* frame = controlMaster_->takeFileControlFrame([this](FileControlFrame* created) {
            connect(created, &FileControlFrame::checkboxClicked, this,
                    &FileGraphicsWidget::onFileControlFrameCheckboxClicked);
            connect(created, &FileControlFrame::pixmapClicked, this,
                    &FileGraphicsWidget::onFileControlFramePixmapClicked);
            connect(created, &FileControlFrame::pixmapToggleClicked, this,
                    &FileGraphicsWidget::onFileControlFramePixmapToggleClicked);
            connect(created, &FileControlFrame::pixmapExtendClicked, this,
                    &FileGraphicsWidget::onFileControlFramePixmapExtendClicked);
            connect(created, &FileControlFrame::pixmapActivated, this,
                    &FileGraphicsWidget::onFileControlFramePixmapActivated);
        });
        fileFrames_.insert(path, frame);
        // The size goes first, since setting up the cell asks it for the thumbnail size to
        // request. It also keeps the loop further down from treating the new cell as resized and
        // requesting twice.
        frame->setCellSize(cell);
        setUpFileFrame(frame, path, files[path].index);
    }
    for (auto it = folders.constBegin(); it != folders.constEnd(); ++it) {
        if (dirFrames_.contains(it.key()))
            continue;
        DirControlFrame* frame = controlMaster_->takeDirControlFrame([this](DirControlFrame* created) {
            connect(created, &DirControlFrame::checkboxClicked, this,
                    &FileGraphicsWidget::onDirControlFrameCheckboxClicked);
            connect(created, &DirControlFrame::revealedClicked, this,
                    &FileGraphicsWidget::onDirControlFrameRevealedClicked);
        });
        dirFrames_.insert(it.key(), frame);
        setUpDirFrame(frame, it.key(), it.value().index);
    }

    for (auto it = fileFrames_.begin(); it != fileFrames_.end(); ++it) {
        FileControlFrame* frame = it.value();
        // Applies to cells kept from an earlier pass after a change of width or columns. Work for
        // the old size is dropped and the thumbnail is asked for at the new one.
        if (frame->cellSize() != cell) {
            frame->setCellSize(cell);
            cancelThumbnail(frame);
            requestThumbnail(frame->modelIndex(), frame->thumbnailSize());
        }
        // Every path left in fileFrames_ is also in `files`, as the others were released above, so
        // this lookup adds no empty entry. The same holds for the folders below.
        frame->setPos(files[it.key()].pos);
    }
    for (auto it = dirFrames_.begin(); it != dirFrames_.end(); ++it) {
        it.value()->setCellSize(QSizeF(viewportSize_.width(), kHeaderHeight));
        it.value()->setPos(folders[it.key()].pos);
    }
    emit revealedItemsUpdated();
}

// A pooled cell still carries the state of the file it showed last, so everything is set anew
// here, including an empty pixmap when nothing is stored.
void FileGraphicsWidget::setUpFileFrame(FileControlFrame* cell, const QString& path, const QModelIndex& index)
{
    cell->setParentItem(this);
    cell->setModelIndex(index);
    cell->setPath(path);
    cell->setChecked(index.data(CheckedRole).toBool());
    cell->setCurrent(index == selectionModel_->currentIndex());
    cell->setSelected(selectionModel_->isSelected(index));
    cell->setToolTip(index.data(ToolTipRole).toString());
    const QSize wanted = cell->thumbnailSize();
    // A thumbnail stored at another size is shown until the right one arrives. A size of -1 x -1
    // marks a stock picture or none at all; it differs from any wanted size, so such a file is
    // requested again each time it gets a cell.
    const QVariant storedValue = index.data(ThumbnailSizeRole);
    const QSize stored = storedValue.isValid() ? storedValue.toSize() : QSize(-1, -1);
    if (stored.width() < 0 || stored.height() < 0)
        cell->setPixmap(QPixmap(), QSize(-1, -1));
    else
        cell->setPixmap(index.data(ThumbnailRole).value<QPixmap>(), stored);
    if (stored != wanted)
        requestThumbnail(index, wanted);
}

void FileGraphicsWidget::setUpDirFrame(DirControlFrame* cell, const QString& path, const QModelIndex& folderIndex)
{
    cell->setParentItem(this);
    cell->setModelIndex(folderIndex);
    cell->setPath(path);
    cell->setChecked(allFilesChecked(folderIndex));
    cell->setRevealed(folderIndex.data(RevealedRole).toBool());
    cell->setFileCount(model_->rowCount(folderIndex));
}

// True without a model and for a folder without files; otherwise a single unchecked file makes it
// false.
bool FileGraphicsWidget::allFilesChecked(const QModelIndex& folderIndex) const
{
    if (!model_)
        return true;
    const int rows = model_->rowCount(folderIndex);
    for (int i = 0; i < rows; ++i)
        if (!model_->index(i, 0, folderIndex).data(CheckedRole).toBool())
            return false;
    return true;
}

// Chooses by parse state: an unparsed file is parsed first, with the size kept on record, and a
// parsed one goes straight to the renderer.
void FileGraphicsWidget::requestThumbnail(const QModelIndex& index, const QSize& size)
{
    if (!index.isValid() || !model_)
        return;
    const QString path = pathOf(index);
    switch (index.data(ParseStateRole).toInt()) {
    case NotParsed:
        startParse(index, size);
        break;
    case Parsing: {
        // A parse in hand for the same size is left to finish. For another size it is cancelled
        // and started again, so that the recorded size is the one now wanted.
        const auto request = parseRequests_.constFind(path);
        if (request != parseRequests_.constEnd() && request.value() != size) {
            cancelParse(path, index);
            startParse(index, size);
        }
        break;
    }
    default:
        renderParsedItem(index, size);
        break;
    }
}

// An image that can be shown is sent to the renderer, and its id is noted with the path so the
// answer finds its file. Whatever else the parse gave ends in a stock picture stored at once: the
// item's own badge if it has one, otherwise the corrupt picture.
void FileGraphicsWidget::renderParsedItem(const QModelIndex& index, const QSize& size)
{
    const MediaItemPtr item = index.data(MediaItemRole).value<MediaItemPtr>();
    if (item && item->itemType() == MediaItem::ImageItem) {
        if (item->canBeShown()) {
            const int id = renderer_->render(item, size, displayProfile_, devicePixelRatio_);
            pendingRenders_.insert(id, pathOf(index));
            return;
        }
        QPixmap stock = item->validityBadge();
        if (stock.isNull())
            stock = corruptPixmap_;
        // The size is written before the picture, as in storeThumbnail(), so that a listener to
        // the picture's change already reads the size belonging to it.
        model_->setData(index, QSize(-1, -1), ThumbnailSizeRole);
        model_->setData(index, stock, ThumbnailRole);
        return;
    }
    model_->setData(index, QSize(-1, -1), ThumbnailSizeRole);
    model_->setData(index, corruptPixmap_, ThumbnailRole);
}

// Reads both index and path from the cell, so it has to be called while the cell is still bound to
// its file. Renders are cancelled for the current file too.
void FileGraphicsWidget::cancelThumbnail(FileControlFrame* cell)
{
    const QModelIndex index = cell->modelIndex();
    // The current file's parse goes on: the single view waits for it.
    if (!(index.isValid() && model_ && index == selectionModel_->currentIndex()))
        cancelParse(cell->path(), index);
    cancelRendersOf(cell->path());
}

void FileGraphicsWidget::cancelRendersOf(const QString& path)
{
    // Every id of the path: an older one may still be outstanding beside
    // the live request.
    for (auto it = pendingRenders_.begin(); it != pendingRenders_.end();) {
        if (it.value() == path) {
            // Once the id is out of the table, an answer that still arrives for it is ignored by
            // the two render slots.
            renderer_->cancelRender(it.key());
            it = pendingRenders_.erase(it);
        } else {
            ++it;
        }
    }
}

// A result for a file that no longer has a cell is dropped; the thumbnail is asked for again when
// the file is next revealed.
void FileGraphicsWidget::storeThumbnail(const QString& path, const QPixmap& pixmap, const QSize& size)
{
    FileControlFrame* cell = fileFrames_.value(path);
    if (!cell || !model_ || !cell->modelIndex().isValid())
        return;
    const QModelIndex index = cell->modelIndex();
    model_->setData(index, size, ThumbnailSizeRole);
    model_->setData(index, pixmap, ThumbnailRole);
}

void FileGraphicsWidget::onRenderSucceeded(int renderId, const QPixmap& pixmap, const QSize& requestedSize)
{
    // The id leaves the table whether or not the file still has a cell.
    const auto it = pendingRenders_.find(renderId);
    if (it == pendingRenders_.end())
        return;
    const QString path = it.value();
    pendingRenders_.erase(it);
    storeThumbnail(path, pixmap, requestedSize);
}

void FileGraphicsWidget::onRenderFailed(int renderId, const QSize&)
{
    const auto it = pendingRenders_.find(renderId);
    if (it == pendingRenders_.end())
        return;
    const QString path = it.value();
    pendingRenders_.erase(it);
    // Stored like a stock picture, so the corrupt mark is not enlarged and the render is tried
    // again the next time the file gets a cell.
    storeThumbnail(path, corruptPixmap_, QSize(-1, -1));
}

// Starts over for each cell on screen. The current file's running parse survives the cancel, and
// the request after it finds the same size on record and leaves it alone.
void FileGraphicsWidget::refreshThumbnails()
{
    for (FileControlFrame* cell : qAsConst(fileFrames_)) {
        cancelThumbnail(cell);
        requestThumbnail(cell->modelIndex(), cell->thumbnailSize());
    }
}

// At most one job per path. The state becomes Parsing and the size is recorded before the job
// starts, so a second request meanwhile ends in the Parsing case of requestThumbnail().
void FileGraphicsWidget::startParse(const QModelIndex& index, const QSize& size)
{
    const QString path = pathOf(index);
    if (parseJobs_.contains(path))
        return;
    model_->setData(index, int(Parsing), ParseStateRole);
    parseRequests_.insert(path, size);
    // `holder` carries the item from the worker step to the finished step. The weak pointer covers
    // a widget that is gone by then, and the persistent index follows the row when others are
    // inserted or removed above it.
    auto holder = std::make_shared<MediaItemPtr>();
    QPointer<FileGraphicsWidget> self(this);
    const QPersistentModelIndex persistent(index);
    const int id = BackgroundComputation::start(
        parsePool_, QStringLiteral("FileGraphicsWidget::startParse"),
        [path, holder](int) { *holder = parseCardFile(path); },
        [self, path, holder, persistent](int) {
            if (!self)
                return;
            // The job leaves the table before the model is written, or a listener wanting a new
            // parse of this path would be turned away by the check at the top.
            self->parseJobs_.remove(path);
            // The row or the model went away during the parse: the item is dropped along with the
            // recorded size.
            if (!persistent.isValid() || !self->model_) {
                self->parseRequests_.remove(path);
                return;
            }
            QAbstractItemModel* model = self->model_;
            // The item goes in before the state, so whoever reacts to Parsed finds it in place.
            // The recorded size stays in parseRequests_ on this path.
            model->setData(persistent, QVariant::fromValue(*holder), MediaItemRole);
            model->setData(persistent, int(Parsed), ParseStateRole);
        },
        nullptr, 0);
    parseJobs_.insert(path, id);
}

void FileGraphicsWidget::cancelParse(const QString& path, const QModelIndex& index)
{
    const auto job = parseJobs_.find(path);
    if (job != parseJobs_.end()) {
        BackgroundComputation::cancel(job.value());
        parseJobs_.erase(job);
    }
    // The state goes back only if a request was on record. Left at Parsing without one, the file
    // would be stuck, since requestThumbnail() does nothing in that case.
    if (parseRequests_.remove(path) > 0 && model_ && index.isValid())
        model_->setData(index, int(NotParsed), ParseStateRole);
}

void FileGraphicsWidget::makeVisible(const QModelIndex& modelIndex)
{
    if (!modelIndex.isValid() || !modelIndex.model() || !model_)
        return;
    const QSizeF cell = cellSize();
    const qreal y = folderTop(modelIndex.parent().row());
    const int row = modelIndex.row();
    const QRectF rect((row % columns_) * cell.width(), y + kHeaderHeight + (row / columns_) * cell.height(),
                      cell.width(), cell.height());
    emit ensureVisible(rect, 8, 8);
}

void FileGraphicsWidget::detachModel()
{
    if (model_) {
        // The disconnect comes first, so that the model cannot call in halfway; the reset step is
        // then run by hand while model_ is still set.
        disconnectModel();
        onModelAboutToBeReset();
        model_ = nullptr;
    }
    // A pending pass runs now: every cell goes back to the pool.
    revealTimer_->stop();
    updateRevealedItems();
}

void FileGraphicsWidget::setModel(QAbstractItemModel* model)
{
    if (model_)
        detachModel();
    model_ = model;
    if (model_) {
        // The model sends no reset on being attached, so that step is run by hand, before its
        // signals are connected. A null model leaves the grid empty.
        onModelReset();
        connectModel();
    }
}

// Qt calls slots in the order they were connected. As selectionModel_ gets the model after these
// connections, the slots here hear of row removals before it adjusts the selection.
void FileGraphicsWidget::connectModel()
{
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &FileGraphicsWidget::onModelAboutToBeReset);
    connect(model_, &QAbstractItemModel::modelReset, this, &FileGraphicsWidget::onModelReset);
    connect(model_, &QAbstractItemModel::rowsAboutToBeInserted, this, &FileGraphicsWidget::onRowsAboutToBeInserted);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &FileGraphicsWidget::onRowsInserted);
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, &FileGraphicsWidget::onRowsAboutToBeRemoved);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &FileGraphicsWidget::onRowsRemoved);
    connect(model_, &QAbstractItemModel::dataChanged, this, &FileGraphicsWidget::onDataChanged);
    selectionModel_->setModel(model_);
    // The selection slots are called once by hand to take over the starting state and are
    // connected afterwards, so that setModel() above does not trigger them.
    onSelectionChanged(selectionModel_->selection(), QItemSelection());
    onCurrentChanged(selectionModel_->currentIndex(), QModelIndex());
    connect(selectionModel_, &QItemSelectionModel::currentChanged, this, &FileGraphicsWidget::onCurrentChanged);
    connect(selectionModel_, &QItemSelectionModel::selectionChanged, this, &FileGraphicsWidget::onSelectionChanged);
}

void FileGraphicsWidget::disconnectModel()
{
    // Cleared while the slots are still connected, so they learn that nothing is current or
    // selected any more.
    selectionModel_->clear();
    disconnect(selectionModel_, nullptr, this, nullptr);
    selectionModel_->setModel(nullptr);
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
}

void FileGraphicsWidget::setWindow(QWindow* window)
{
    // The first window stays for good and later calls are ignored, so screenChanged is connected
    // once.
    if (!window || window_)
        return;
    window_ = window;
    devicePixelRatio_ = window->devicePixelRatio();
    displayProfile_ = ColorManager::displayProfileForView(window->winId());
    connect(window, &QWindow::screenChanged, this, &FileGraphicsWidget::screenChanged);
}

void FileGraphicsWidget::screenChanged()
{
    if (!window_)
        return;
    // Renders are made for one pixel ratio and one display profile, so both are read again before
    // the thumbnails on screen are asked for anew.
    devicePixelRatio_ = window_->devicePixelRatio();
    displayProfile_ = ColorManager::displayProfileForView(window_->winId());
    refreshThumbnails();
}

// Gives the order in which moves step through the files. Horizontal is reading order; vertical
// runs down each column through all folders before the next one starts. For 5 files in 3 columns
// that is 0 1 2 3 4 against 0 3 1 4 2.
void FileGraphicsWidget::orderedIndexes(QModelIndexList& indexes, Qt::Orientation orientation, bool all) const
{
    indexes.clear();
    if (!model_)
        return;
    const QModelIndexList selected = selectionModel_->selectedIndexes();
    // Two or more selected files confine the list to the selection; one alone does not, as
    // stepping would then have nowhere to go. `all` lifts the limit.
    if (all || selected.size() < 2) {
        const int folders = model_->rowCount();
        for (int r = 0; r < folders; ++r) {
            const QModelIndex folder = model_->index(r, 0);
            const int rows = model_->rowCount(folder);
            for (int i = 0; i < rows; ++i)
                indexes.append(model_->index(i, 0, folder));
        }
    } else {
        indexes = selected;
    }
    const int columns = columns_;
    std::sort(indexes.begin(), indexes.end(), [orientation, columns](const QModelIndex& a, const QModelIndex& b) {
        const int fa = a.parent().row();
        const int fb = b.parent().row();
        if (orientation != Qt::Horizontal) {
            const int ca = a.row() % columns;
            const int cb = b.row() % columns;
            if (ca != cb)
                return ca < cb;
        }
        if (fa != fb)
            return fa < fb;
        return a.row() < b.row();
    });
}

// Next comes before previous, both wrapping round, and a file not parsed yet is left out. With two
// files in the list both places name the same neighbour, and with one they name the current file
// itself.
void FileGraphicsWidget::neighbourMediaItems(QList<MediaItemPtr>& items) const
{
    items.clear();
    const QModelIndex current = selectionModel_->currentIndex();
    if (!current.isValid())
        return;
    QModelIndexList list;
    orderedIndexes(list, Qt::Horizontal, false);
    const int i = list.indexOf(current);
    // The current file may lie outside a selection of several; it then has no neighbours.
    if (i < 0)
        return;
    const QModelIndex next = list[(i + 1) % list.size()];
    // Adding the size keeps the sum from going negative: of 5 files, the one before 0 is (0 + 5 -
    // 1) % 5 = 4.
    const QModelIndex previous = list[(i + list.size() - 1) % list.size()];
    for (const QModelIndex& index : {next, previous})
        if (index.data(ParseStateRole).toInt() == Parsed)
            items.append(index.data(MediaItemRole).value<MediaItemPtr>());
}

// Works on the model, so the current file can be toggled even while it is scrolled out of view and
// has no cell.
void FileGraphicsWidget::toggleCurrentCheck()
{
    const QModelIndex current = selectionModel_->currentIndex();
    if (current.isValid() && model_)
        model_->setData(current, !current.data(CheckedRole).toBool(), CheckedRole);
}
