#pragma once

#include "ColorManager.h"
#include "CopyPaster.h"

#include <QElapsedTimer>
#include <QGraphicsView>
#include <QHash>
#include <QItemSelection>
#include <QModelIndex>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <functional>

class GraphicsSpacerItem;
class MediaItemsModel;
class MediaItemsSelectionModel;
class QDrag;
class QMimeData;
class QScreen;
class QTimer;
class QWindow;
class ThumbnailControlFrame;
class ThumbnailControlState;
class ThumbnailFramePool;
class ThumbnailGraphicsWidget;
class ThumbnailGroup;
class ImageMediaItem;
class ThumbnailModel;
class ThumbnailModelList;
class ThumbnailRenderer;

// The scrolling view of one media-items model's thumbnails, the centre grid
// or the filmstrip. It keeps one thumbnail model per item in flat order,
// following the model's inserts, removals, moves and re-sorts in place and
// recycling thumbnail models by item id across resets. Only the thumbnails
// in view have cells; the page ahead in the scrolling direction is rendered
// before it is reached. Keys, the wheel and the cells' clicks become the
// model's current item and selection.
class ThumbnailGroupView : public QGraphicsView
{
    Q_OBJECT
    Q_PROPERTY(int numColumns READ numColumns WRITE setNumColumns NOTIFY numColumnsChanged)

public:
    class ThumbnailGroupScene;

    explicit ThumbnailGroupView(QWidget* parent = nullptr);
    ~ThumbnailGroupView() override;

    // Once, before setModel: a grid of square tiles, or the filmstrip's row.
    void createGroup(bool grid);
    bool isGrid() const;
    // The renderer and control state the thumbnails use; set before setModel
    // and outliving the view. A second renderer is ignored.
    void setRenderer(ThumbnailRenderer* renderer);
    ThumbnailRenderer* renderer() const { return m_renderer; }
    void setControlState(ThumbnailControlState* state);
    ThumbnailControlState* controlState() const { return m_controlState; }
    void setCopyPaster(CopyPaster* copyPaster);
    // Where revealed thumbnails get their control frames (the view's control
    // master); idle frames wait under the view's pool item. Null: no frames.
    // poolObject: the pool as a QObject; when it goes first, the frames it
    // made go with it and the view has none.
    void setFramePool(ThumbnailFramePool* pool, QObject* poolObject = nullptr);
    ThumbnailFramePool* framePool() const { return m_framePool; }
    void setModel(MediaItemsModel* model);
    MediaItemsModel* model() const { return m_model; }

    ThumbnailModelList* modelList() const { return m_modelList; }
    ThumbnailGroup* group() const { return m_group; }
    int numThumbnails() const;
    int numColumns() const;
    // The flat position of an item index of the model; -1 for others.
    int positionForIndex(const QModelIndex& index) const;
    // The cell showing a flat position; null when it is not in view.
    ThumbnailGraphicsWidget* cellAt(int position) const;
    // The relative point within the selected thumbnail under a global point
    // (with currentOnly: the current one, and only inside its image);
    // (-1, -1) when there is none.
    QPair<double, double> imagePointAt(bool currentOnly, double x, double y) const;

    void selectPosition(int position, QItemSelectionModel::SelectionFlags flags);
    // A shift-click: the range from the anchor to position, the clicked one current.
    void extendSelectionTo(int position);
    // The keyboard's range: from the current item (which stays current) to target.
    void extendSelectionTo(ThumbnailModel* target);
    bool clickThumbnail(ThumbnailModel* thumbnail, bool centre);
    void centerOnCurrent();
    QRect currentThumbnailGlobalRect() const;
    QPixmap currentThumbnailPixmap() const;
    // A picture of the page the grid replaces: it fades out over the
    // grid fading in.
    void setTransitionPixmap(const QPixmap& pixmap);

    // Revealing: the thumbnails in view, and those one page ahead.
    QSet<ThumbnailModel*> revealedThumbnails() const;
    QSet<ThumbnailModel*> nearThumbnails() const { return m_near; }
    // Home, End and the page keys of a grid: the view turns its page (to
    // the top, the bottom, a page up or down) and the current thumbnail goes
    // with it: to the first or last one, or to the same place on the new
    // page in its column (the first or last row when the page does not
    // turn); with extendSelection the range is extended to it instead.
    enum class Jump { First, Last, PageUp, PageDown };
    void jumpCurrent(Jump jump, bool extendSelection = false);
    // An item the renderer can take: an id, nothing wrong with its files, a
    // known size.
    static bool isRenderableItem(const ImageMediaItem& item);
    void selectedThumbnailModels(QList<ThumbnailModel*>& out) const;
    void sortThumbnailModels(QList<ThumbnailModel*>& list) const;
    // The count thumbnails after start in circular list order, start excluded.
    void thumbnailModelsFrom(QList<ThumbnailModel*>& out, ThumbnailModel* start, int count) const;
    int pooledThumbnailCount() const { return m_modelPool.size(); }
    void onShown();
    void refreshRevealed();
    double devicePixelRatioShown() const { return m_devicePixelRatio; }

    // The drag's MIME data for a thumbnail, and its 64 x 64 picture.
    QMimeData* dragMimeData(ThumbnailModel* thumbnail) const;
    QPixmap dragPixmap(ThumbnailModel* thumbnail) const;
    // Runs a prepared drag; tests replace it, since QDrag::exec blocks.
    using DragRunner = std::function<void(QDrag* drag)>;
    void setDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }
    void startDrag(ThumbnailModel* thumbnail) { onStartDrag(thumbnail); }
    // The cells in view brought up to date now rather than at the next
    // paint, for a command that needs the current cell's controls at once.
    void revealNow();

public slots:
    void ready();
    void unready();
    // Detailed thumbnails wait while the preview's pre-cache renders.
    void onSpeculatorRenderingChanged(bool rendering);
    void onDetailedRenderingCompleteForItem(QUuid ID);
    void setNumColumns(int numColumns);
    void moveCurrent(Qt::Orientation direction, bool forward, bool extendSelection = false);
    void scrollFirstPage();
    void scrollPreviousPage();
    void scrollNextPage();
    void scrollLastPage();
    void ensureCurrentVisible();
    // From a thumbnail's control frame: that item, or the selection when it
    // is selected; from anything else: the selection.
    void onSetFlag(int flagState);
    void onSetRating(int rating);
    void onSetColorLabel(int colorLabel);
    void onRotateSelectedLeft();
    void onRotateSelectedRight();
    void onFlipSelectedVertical();
    void onFlipSelectedHorizontal();
    void onRotateModelIndexLeft(const QModelIndex& modelIndex);
    void onRotateModelIndexRight(const QModelIndex& modelIndex);
    void onFlipModelIndexHorizontal(const QModelIndex& modelIndex);
    void onFlipModelIndexVertical(const QModelIndex& modelIndex);
    // A control frame's turn buttons: its item, or the selection it is in.
    void onRotateLeft();
    void onRotateRight();
    void onFlipHorizontal();
    void onFlipVertical();
    void onItemInvalidated(QUuid itemID);
    void updateWindow();

signals:
    void activated();
    void aboutToMove();
    void numColumnsChanged(int numColumns);
    void readyForSpeculation();
    void thumbnailRevealChanged(ThumbnailModel* thumbnailModel, bool revealed);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Nothing is ever dropped onto thumbnails.
    void dragEnterEvent(QDragEnterEvent*) override {}

private slots:
    // Following the model.
    void onModelAboutToBeReset();
    void onModelReset();
    void onRowsAboutToBeInserted(const QModelIndex& parent, int start, int end);
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);
    void onRowsAboutToBeMoved(const QModelIndex& sourceParent, int sourceStart, int sourceEnd,
                              const QModelIndex& destinationParent, int destinationRow);
    void onRowsMoved(const QModelIndex& parent, int start, int end, const QModelIndex& destination, int row);
    void onLayoutAboutToBeChanged();
    void onLayoutChanged();
    void onRowsAboutToBeRemoved(const QModelIndex& parent, int start, int end);
    void onRowsRemoved(const QModelIndex& parent, int first, int last);
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void onMarkChanged(const QList<QUuid>& unmarked, const QList<QUuid>& marked);
    // The control bars took or gave back part of every cell's image area.
    void onControlBarVisibilityChanged();
    void onControlSizeModeChanged();
    // Cells.
    void onClickCurrent();
    void onToggleSelection();
    void onExtendSelection();
    void onActivated();
    void onStartDrag(ThumbnailModel* thumbnailModel);
    // Revealing and scheduling.
    void onScrolled();
    void updateSceneRect();
    void onRevealTimeout();
    void onBatchRenderTimeout();
    void updateRevealedRect();
    void updateRevealedThumbnails();
    void onInProgressChanged(bool inProgress);
    void screenChanged(QScreen* screen);
    void delayedActivate();
    void processWheelEvent();

private:
    struct PooledThumbnail
    {
        ThumbnailModel* model = nullptr;
        int generation = 0;
    };

    // The positions a key may move the current thumbnail to.
    QList<int> moveCandidates(bool extend, const QModelIndexList& selected) const;
    // Where a move starts: the current thumbnail, or the far end of a
    // Shift range; -1 without a current one.
    int moveOrigin(bool extend);
    // The candidate `rows` grid rows from origin nearest its column; -1 when
    // that is the origin's own row.
    int positionRowsAway(const QList<int>& candidates, int origin, int rows) const;
    // The candidate nearest origin's column in the row whose top is nearest
    // `top` (scene coordinates).
    int positionNearHeight(const QList<int>& candidates, int origin, double top) const;
    int nearestInRow(const QList<int>& row, double left) const;
    // Makes a position current, or extends the range to it; scrolled into
    // view unless `scroll` is false.
    void moveCurrentTo(int position, bool extend, const QModelIndexList& selected, bool scroll = true);
    void extendSelectionTo(ThumbnailModel* target, bool scroll);
    QItemSelectionModel* selectionModel() const;
    void commitUndoable() const;
    QRectF visibleRect() const;
    bool isFilmstrip() const;
    void scrollToPosition(int position);
    void setThumbnailRevealed(ThumbnailModel* thumbnail, int position, bool revealed);
    void setThumbnailNear(ThumbnailModel* thumbnail, bool near);
    void scheduleRerender(ThumbnailModel* thumbnail);
    void hideFrom(int from, int to = -1);
    void toggleThumbnailSelection(ThumbnailModel* thumbnail);
    void applyToSelectionOr(ThumbnailModel* thumbnail, const std::function<void(ThumbnailModel*)>& run);
    void tagFromSender(const std::function<bool(MediaItemsSelectionModel*, const QModelIndex&)>& apply);
    // The item of the control frame that sent the running signal, if any.
    QModelIndex senderFrameIndex() const;
    void prefetchWhenIdle();
    // From a change of the model's rows: the cells caught up and painted at
    // once when the last paint is too long ago.
    void repaintIfStarved();
    ThumbnailModel* senderThumbnail() const;
    int flatPosition(const QModelIndex& groupIndex, int row) const;
    // Model binding.
    void beginBatchUpdate();
    void endBatchUpdate();
    void insertThumbnail(const QModelIndex& index, int position);
    void removeThumbnailAt(int position);
    void poolThumbnail(ThumbnailModel* thumbnail);
    void clearThumbnails();
    void pruneModelPool();
    void deletePool();
    void moveThumbnails(const QModelIndex& parent, int start, int end, const QModelIndex& destination, int row);
    void disconnectModel();
    // A frame from the pool for a thumbnail coming into view, and back.
    ThumbnailControlFrame* reserveFrame(ThumbnailModel* thumbnail);
    void releaseFrame(ThumbnailModel* thumbnail, ThumbnailControlFrame* frame);
    // Gives back every parked frame and cell that no reveal took again.
    void releaseParked();

    bool m_ready = false;
    QPointer<QWindow> m_window;
    ColorManager::ColorProfilePtr m_displayProfile;
    double m_devicePixelRatio = 1.0;
    ThumbnailModelList* m_modelList = nullptr;
    int m_generation = 0;
    QHash<QUuid, PooledThumbnail> m_modelPool;
    ThumbnailGroup* m_group = nullptr;
    GraphicsSpacerItem* m_poolParent = nullptr;
    MediaItemsModel* m_model = nullptr;
    QPointer<CopyPaster> m_copyPaster;
    bool m_updating = false;
    ThumbnailRenderer* m_renderer = nullptr;
    ThumbnailControlState* m_controlState = nullptr;
    QTimer* m_revealTimer = nullptr;
    bool m_revealDirty = false;
    bool m_revealPending = false;
    QElapsedTimer m_sinceReveal;
    QElapsedTimer m_sincePaint;
    // Revealed thumbnails with their cells; near ones have a render but no cell.
    QHash<ThumbnailModel*, ThumbnailGraphicsWidget*> m_revealed;
    QSet<ThumbnailModel*> m_near;
    QSet<ThumbnailModel*> m_stale;
    QSet<ThumbnailModel*> m_batch;
    // Hidden only while the model changes: shown again from the cache.
    QSet<ThumbnailModel*> m_kept;
    // What keep-hidden thumbnails gave up, until the next reveal reuses it:
    // each one's still-bound frame, and each position's live cell.
    QHash<ThumbnailModel*, ThumbnailControlFrame*> m_parkedFrames;
    QHash<int, ThumbnailGraphicsWidget*> m_parkedCells;
    QTimer* m_batchTimer = nullptr;
    ThumbnailModel* m_extendEnd = nullptr;
    int m_extendAnchor = -1;
    // Set while one user action makes several changes of the selection.
    bool m_commitHeld = false;
    int m_wheelAccumulator = 0;
    int m_wheelModifiers = 0;
    QTimer* m_wheelTimer = nullptr;
    QList<QMetaObject::Connection> m_modelConnections;
    DragRunner m_dragRunner;
    ThumbnailFramePool* m_framePool = nullptr;
    QPointer<QObject> m_framePoolObject;
    QMetaObject::Connection m_framePoolGone;
    void dropFramesOfGonePool();
};
