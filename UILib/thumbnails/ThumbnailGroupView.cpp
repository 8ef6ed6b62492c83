/*
 * Shows one ThumbnailGroup in a scrolling scene and keeps layout, scene rectangle, revealed
 * thumbnails and render settings in step. Changes of columns or size run the same way: the group
 * is laid out again, the scene rectangle follows its size, the revealed thumbnails are updated,
 * and the model list learns the new tile size. That last step waits for ready. createGroup comes
 * before setRenderer, which looks at the kind of group to choose its connections. The window
 * supplies the pixel ratio and the colour profile, which are read again when the window or its
 * screen changes.
 */
#include "ThumbnailGroupView.h"

#include "CopyPaster.h"
#include "GraphicsSpacerItem.h"
#include "MediaItemsModel.h"
#include "ThumbnailControlState.h"
#include "ThumbnailGraphicsWidget.h"
#include "ThumbnailGridGroup.h"
#include "ThumbnailGroupScene.h"
#include "ThumbnailLinearGroup.h"
#include "ThumbnailModel.h"
#include "ThumbnailModelList.h"
#include "ThumbnailRenderer.h"

#include <QItemSelectionModel>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

ThumbnailGroupView::ThumbnailGroupView(QWidget* parent)
    : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("ThumbnailGroupView"));
    setProperty("ThumbnailGroupView", true);
    m_modelList = new ThumbnailModelList(this);
    m_poolParent = new GraphicsSpacerItem;
    m_revealTimer = new QTimer(this);
    m_revealTimer->setSingleShot(true);
    m_revealTimer->setInterval(20);
    connect(m_revealTimer, &QTimer::timeout, this, &ThumbnailGroupView::onRevealTimeout);
    m_batchTimer = new QTimer(this);
    m_batchTimer->setSingleShot(true);
    // An interval of 0 fires once control is back in the event loop, so requests made in one go
    // end in a single timeout.
    m_batchTimer->setInterval(0);
    connect(m_batchTimer, &QTimer::timeout, this, &ThumbnailGroupView::onBatchRenderTimeout);
    m_wheelTimer = new QTimer(this);
    m_wheelTimer->setSingleShot(true);
    m_wheelTimer->setInterval(0);
    connect(m_wheelTimer, &QTimer::timeout, this, &ThumbnailGroupView::processWheelEvent);
    setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing);
    // The bars are hidden but keep their ranges: paging drives them.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scene smaller than the viewport then sits in the top left corner instead of the centre.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(QColor(0x27, 0x27, 0x27));
    // Both bars report here, so a scroll is noticed whatever caused it, be it code, paging or a
    // changed range.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &ThumbnailGroupView::onScrolled);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ThumbnailGroupView::onScrolled);
    setScene(new ThumbnailGroupScene(this));
    scene()->addItem(m_poolParent);
    // Hiding the parent hides its children too, so a released cell disappears simply by moving
    // under this item.
    m_poolParent->setVisible(false);
}

ThumbnailGroupView::~ThumbnailGroupView()
{
    // The timer is stopped and its flags cleared before the teardown below. setCopyPaster goes
    // ahead of setModel because it walks the model list to tell each thumbnail.
    m_revealTimer->stop();
    m_revealDirty = false;
    m_revealPending = false;
    setFramePool(nullptr);
    setCopyPaster(nullptr);
    setModel(nullptr);
}

void ThumbnailGroupView::createGroup(bool grid)
{
    // The first call settles the kind of group for good; later ones do nothing, whatever they ask
    // for.
    if (m_group)
        return;
    if (grid)
        m_group = new ThumbnailGridGroup;
    else
        m_group = new ThumbnailLinearGroup;
    m_group->setPoolParent(m_poolParent);
    scene()->addItem(m_group);
}

bool ThumbnailGroupView::isGrid() const
{
    // Also true while there is no group, as the cast of null gives null.
    return !qobject_cast<ThumbnailLinearGroup*>(m_group);
}

bool ThumbnailGroupView::isFilmstrip() const
{
    // Goes by direction, not class: a vertical linear group is neither a grid nor a filmstrip.
    return m_group && m_group->orientation() == Qt::Horizontal;
}

void ThumbnailGroupView::setRenderer(ThumbnailRenderer* renderer)
{
    // The first renderer stays; null and later ones are ignored, which also keeps the connections
    // below from doubling.
    if (!renderer || m_renderer)
        return;
    m_renderer = renderer;
    // Only the centre grid fills in thumbnails while the renderer is idle.
    if (isGrid()) {
        // Queued, so the slot runs from the event loop and not in the middle of the renderer's own
        // work.
        connect(renderer, &ThumbnailRenderer::inProgressChanged, this, &ThumbnailGroupView::onInProgressChanged,
                Qt::QueuedConnection);
        connect(renderer, &ThumbnailRenderer::prefetchHeldChanged, this, [this](bool held) {
            if (!held)
                prefetchWhenIdle();
        }, Qt::QueuedConnection);
    }
}

void ThumbnailGroupView::setControlState(ThumbnailControlState* state)
{
    // Drops every connection from the old state to this view, so setting the same state again does
    // not connect it twice.
    if (m_controlState)
        disconnect(m_controlState, nullptr, this, nullptr);
    m_controlState = state;
    if (!state)
        return;
    connect(state, &ThumbnailControlState::controlBarVisibilityChanged, this,
            &ThumbnailGroupView::onControlBarVisibilityChanged);
    connect(state, &ThumbnailControlState::controlSizeModeChanged, this,
            &ThumbnailGroupView::onControlSizeModeChanged);
}

void ThumbnailGroupView::setCopyPaster(CopyPaster* copyPaster)
{
    if (m_copyPaster) {
        disconnect(m_copyPaster, &CopyPaster::markChanged, this, &ThumbnailGroupView::onMarkChanged);
        // The old marks are taken back while the old object is still set: its ids go in as the
        // first list, the one for marks that end. The new object's ids go in below as the second
        // list.
        if (!m_copyPaster->markedIds().isEmpty())
            onMarkChanged(m_copyPaster->markedIds(), {});
    }
    m_copyPaster = copyPaster;
    // Runs for null as well, so no thumbnail keeps a pointer to the former object.
    for (int position = 0; position < m_modelList->count(); ++position)
        m_modelList->at(position)->setCopyPaster(copyPaster);
    if (!copyPaster)
        return;
    if (!copyPaster->markedIds().isEmpty())
        onMarkChanged({}, copyPaster->markedIds());
    connect(copyPaster, &CopyPaster::markChanged, this, &ThumbnailGroupView::onMarkChanged);
}

int ThumbnailGroupView::numThumbnails() const
{
    return m_modelList->count();
}

int ThumbnailGroupView::numColumns() const
{
    const auto* grid = qobject_cast<ThumbnailGridGroup*>(m_group);
    // Without a grid this answers the default of 6, not 0.
    return grid ? grid->numColumns() : ThumbnailGridGroup::defaultNumColumns();
}

void ThumbnailGroupView::setNumColumns(int numColumns)
{
    auto* grid = qobject_cast<ThumbnailGridGroup*>(m_group);
    if (!grid)
        return;
    // Out of range requests are clamped before the comparison: 25 becomes 20, and does nothing if
    // the grid already has 20.
    numColumns = qBound(ThumbnailGridGroup::minNumColumns(), numColumns, ThumbnailGridGroup::maxNumColumns());
    if (grid->numColumns() == numColumns)
        return;
    // What the photographer looks at stays in view: the current thumbnail,
    // or else the first selected one on screen.
    int anchor = -1;
    if (QItemSelectionModel* selection = selectionModel()) {
        ThumbnailModel* current = m_modelList->modelForIndex(selection->currentIndex());
        // A current thumbnail that is off screen is no anchor, as going back to it would scroll
        // away from what is being looked at. The anchor is chosen before the relayout, which
        // changes what is revealed.
        if (current && current->isRevealed()) {
            anchor = positionForIndex(selection->currentIndex());
        } else {
            // This follows the order of the selection, so the anchor need not be the topmost
            // selected thumbnail.
            for (const QModelIndex& index : selection->selectedIndexes()) {
                ThumbnailModel* thumbnail = m_modelList->modelForIndex(index);
                if (thumbnail && thumbnail->isRevealed()) {
                    anchor = positionForIndex(index);
                    break;
                }
            }
        }
    }
    grid->setNumColumns(numColumns);
    updateSceneRect();
    // Before ready the size is held back; ready sends the current one itself.
    if (m_ready)
        m_modelList->setThumbnailSize(m_group->tileSize());
    updateRevealedThumbnails();
    viewport()->update();
    // Comes after the scene rectangle is updated, because that limits how far the view can scroll.
    if (anchor >= 0)
        m_group->ensureRowVisible(anchor, 8, 8);
    emit numColumnsChanged(numColumns);
}

int ThumbnailGroupView::positionForIndex(const QModelIndex& index) const
{
    // An index of another model, or one that is no media item, such as a group, gives -1, as does
    // a position past the end of the list.
    if (!m_model || !index.isValid() || index.model() != m_model || !m_model->isMediaItemIndex(index))
        return -1;
    const int position = m_modelList->positionOf(index);
    return position < m_modelList->count() ? position : -1;
}

ThumbnailGraphicsWidget* ThumbnailGroupView::cellAt(int position) const
{
    ThumbnailModel* thumbnail = m_modelList->at(position);
    // Null also for a thumbnail that exists but has no cell at the moment.
    return thumbnail ? m_revealed.value(thumbnail) : nullptr;
}

QItemSelectionModel* ThumbnailGroupView::selectionModel() const
{
    return m_model ? m_model->selectionModel() : nullptr;
}

void ThumbnailGroupView::ready()
{
    if (m_ready)
        return;
    m_ready = true;
    // The window comes first: the pixel ratio and colour profile should be with the model list
    // before thumbnails are revealed and given a size.
    updateWindow();
    updateRevealedRect();
    updateRevealedThumbnails();
    if (m_group)
        m_modelList->setThumbnailSize(m_group->tileSize());
    viewport()->update();
}

void ThumbnailGroupView::unready()
{
    // Clears nothing: the revealed cells stay, sizes are no longer passed on, and the next ready
    // runs in full.
    m_ready = false;
}

void ThumbnailGroupView::showEvent(QShowEvent* event)
{
    QGraphicsView::showEvent(event);
    // The native window may exist only once the widget is shown, so it is looked up again here.
    updateWindow();
}

void ThumbnailGroupView::resizeEvent(QResizeEvent* event)
{
    if (!m_group) {
        QGraphicsView::resizeEvent(event);
        return;
    }
    // Read before the group is laid out again; afterwards the same point would lie over another
    // thumbnail.
    QPointF centre = mapToScene(QPoint(width() / 2, height() / 2));
    // A change that alters the tiles keeps the centre at the same fraction
    // of the group; one that does not keeps the scroll position.
    double fraction = -1.0;
    const QSizeF before = m_group->size();
    if (isFilmstrip()) {
        // A strip's tiles follow its height and a grid's its width, so only a change on that side
        // counts. A view still at the start, with a scroll value of 0, stays there.
        if (horizontalScrollBar()->value() >= 1 && event->size().height() != event->oldSize().height()
            && before.width() > 0)
            fraction = centre.x() / before.width();
    } else if (verticalScrollBar()->value() >= 1 && event->size().width() != event->oldSize().width()
               && before.height() > 0) {
        // With the centre at 2000 in a group 8000 high the fraction is 0.25; if the group becomes
        // 6000 high, the view centres on 1500.
        fraction = centre.y() / before.height();
    }
    m_group->setViewportSize(viewport()->size());
    const QSizeF after = m_group->size();
    setSceneRect(0, 0, after.width(), after.height());
    if (fraction >= 0) {
        if (isFilmstrip())
            centre.setX(fraction * after.width());
        else
            centre.setY(fraction * after.height());
        // Needs the new scene rectangle, which sets the scroll range; with the old one the target
        // could be cut off.
        centerOn(centre);
    }
    updateRevealedRect();
    updateRevealedThumbnails();
    if (m_ready)
        m_modelList->setThumbnailSize(m_group->tileSize());
}

void ThumbnailGroupView::updateSceneRect()
{
    // Does nothing while m_updating is set, so whoever sets it has to call this again afterwards.
    if (m_updating || !m_group)
        return;
    m_group->setViewportSize(viewport()->size());
    const QSizeF size = m_group->size();
    setSceneRect(0, 0, size.width(), size.height());
}

void ThumbnailGroupView::updateWindow()
{
    QWindow* handle = window() ? window()->windowHandle() : nullptr;
    // There is no handle until the native window is created, and nothing to do if it is the known
    // one.
    if (!handle || handle == m_window)
        return;
    // Read before m_window is cleared, for the screen comparison at the end.
    QScreen* oldScreen = m_window ? m_window->screen() : nullptr;
    const bool hadWindow = m_window;
    if (m_window) {
        disconnect(m_window, &QWindow::screenChanged, this, &ThumbnailGroupView::screenChanged);
        m_window = nullptr;
        m_displayProfile.reset();
        m_devicePixelRatio = 1.0;
    }
    m_window = handle;
    m_devicePixelRatio = handle->devicePixelRatio();
    m_displayProfile = ColorManager::displayProfileForView(handle->winId());
    m_modelList->setDisplayProfile(m_displayProfile, m_devicePixelRatio);
    connect(handle, &QWindow::screenChanged, this, &ThumbnailGroupView::screenChanged);
    // Moving to another window on the same screen keeps the renders; a first window or a different
    // screen has them refreshed.
    if (!hadWindow || handle->screen() != oldScreen)
        refreshRevealed();
}

void ThumbnailGroupView::screenChanged(QScreen*)
{
    // Covers a window that changes screens, where updateWindow would return early because the
    // handle is the same.
    if (!m_window)
        return;
    // Another screen: its ratio and profile, and renders made for them.
    m_devicePixelRatio = m_window->devicePixelRatio();
    m_displayProfile = ColorManager::displayProfileForView(m_window->winId());
    m_modelList->setDisplayProfile(m_displayProfile, m_devicePixelRatio);
    refreshRevealed();
}

void ThumbnailGroupView::setTransitionPixmap(const QPixmap& pixmap)
{
    // Without a group there is nothing to fade in, and the picture is dropped.
    if (m_group)
        m_group->startCrossFade(pixmap);
}
