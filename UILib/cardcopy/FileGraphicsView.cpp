/*
 * Puts one grid widget into a scene of its own and translates between the two sides. Scrolling and
 * resizing become a revealed rect in scene coordinates for the grid; the grid answers with its
 * content size, which becomes the scene rect and with it the scroll range. Arrow keys and Space go
 * to the grid as moves and check toggles, and the grid's signals are passed on to the view's
 * listeners. Model, selection and column count live in the grid, so the methods for them just hand
 * the call on.
 */
#include "FileGraphicsView.h"

#include "FileGraphicsWidget.h"
#include "MediaCache.h"
#include "ShortcutManager.h"
#include "StyleManager.h"

#include <QAction>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

FileGraphicsView::FileGraphicsScene::FileGraphicsScene(FileGraphicsView* owner)
    : QGraphicsScene(owner)
    , view(owner)
{
    // With sticky focus a click on the empty ground or on an item that takes no focus leaves the
    // focus item as it is.
    setStickyFocus(true);
}

FileGraphicsView::FileGraphicsView(QWidget* parent, RequestServer* server)
    : QGraphicsView(parent)
{
    setAcceptDrops(false);
    setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setScene(new FileGraphicsScene(this));
    // The grid's cells leave the last row short: the ground matches them.
    setBackgroundBrush(StyleManager::instance()->color(QStringLiteral("BackgroundUnselected")));
    gridWidget_ = new FileGraphicsWidget(server ? server : MediaCache::instance());
    scene()->addItem(gridWidget_);

    // The scene rect follows the grid, not the items' bounds, so the scroll range also covers rows
    // that have no cell at the moment.
    connect(gridWidget_, &FileGraphicsWidget::sizeChanged, this,
            [this](const QSizeF& size) { setSceneRect(0, 0, size.width(), size.height()); });
    connect(gridWidget_, &FileGraphicsWidget::currentMediaItemChanged, this, &FileGraphicsView::currentMediaItemChanged);
    connect(gridWidget_, &FileGraphicsWidget::currentToCopyChanged, this, &FileGraphicsView::currentToCopyChanged);
    connect(gridWidget_, &FileGraphicsWidget::currentIndexTotalChanged, this,
            &FileGraphicsView::currentIndexTotalChanged);
    connect(gridWidget_, &FileGraphicsWidget::currentMediaItemLoaded, this, &FileGraphicsView::currentMediaItemLoaded);
    connect(gridWidget_, &FileGraphicsWidget::currentMediaItemCleared, this,
            &FileGraphicsView::currentMediaItemCleared);
    connect(gridWidget_, &FileGraphicsWidget::thumbnailActivated, this, &FileGraphicsView::thumbnailActivated);
    connect(gridWidget_, &FileGraphicsWidget::revealedItemsUpdated, viewport(), [this] { viewport()->update(); });
    // The scrolling done here moves the scroll bars, which leads through onScrolled() to a
    // deferred reveal pass for the rows that came into view.
    connect(gridWidget_, &FileGraphicsWidget::ensureVisible, this,
            [this](const QRectF& rect, int xmargin, int ymargin) { QGraphicsView::ensureVisible(rect, xmargin, ymargin); });
    // Scroll bar moves ask for a deferred pass, so a burst of them shares one pass instead of
    // rebuilding cells at each step.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &FileGraphicsView::onScrolled);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &FileGraphicsView::onScrolled);

    // The keys the user gave "selectAll" and "deselectAllOthers", read once;
    // without the main window's registrations the usual Ctrl+A and Ctrl+D.
    const auto keysFor = [](const QString& identifier, const QKeySequence& usual) {
        ShortcutManager* shortcuts = ShortcutManager::instance();
        if (shortcuts && shortcuts->identifiers().contains(identifier))
            return shortcuts->shortcuts(identifier);
        return QList<QKeySequence>{ usual };
    };
    selectAllAction_ = new QAction(tr("Select All"), this);
    selectAllAction_->setShortcuts(keysFor(QStringLiteral("selectAll"), QKeySequence::SelectAll));
    connect(selectAllAction_, &QAction::triggered, this, [this] {
        gridWidget_->selectAll();
        // The action can be triggered while another widget has the focus; taking it here lets the
        // next arrow or Space key reach the grid.
        setFocus(Qt::OtherFocusReason);
    });
    addAction(selectAllAction_);
    deselectAllAction_ = new QAction(tr("Deselect All"), this);
    deselectAllAction_->setShortcuts(keysFor(QStringLiteral("deselectAllOthers"), QKeySequence(Qt::CTRL + Qt::Key_D)));
    connect(deselectAllAction_, &QAction::triggered, gridWidget_, &FileGraphicsWidget::deselectAll);
    addAction(deselectAllAction_);
}

FileGraphicsView::~FileGraphicsView()
{
    // The grid goes while the view is still whole: its destructor runs a last reveal pass, whose
    // signal updates the viewport. Left to the scene, which is deleted as a child of the view,
    // that would come too late. removeItem() hands ownership back, hence the delete.
    scene()->removeItem(gridWidget_);
    delete gridWidget_;
}

void FileGraphicsView::setModel(QAbstractItemModel* model)
{
    gridWidget_->setModel(model);
}

QAbstractItemModel* FileGraphicsView::model() const
{
    return gridWidget_->model();
}

void FileGraphicsView::setWindow(QWindow* window)
{
    gridWidget_->setWindow(window);
}

int FileGraphicsView::columns() const
{
    return gridWidget_->columns();
}

void FileGraphicsView::setColumns(int columns)
{
    gridWidget_->setColumns(columns);
}

void FileGraphicsView::toggleCurrentCheck()
{
    gridWidget_->toggleCurrentCheck();
}

bool FileGraphicsView::ensureSomethingCurrent()
{
    return gridWidget_->ensureSomethingCurrent();
}

void FileGraphicsView::neighbourMediaItems(QList<MediaItemPtr>& items) const
{
    gridWidget_->neighbourMediaItems(items);
}

void FileGraphicsView::moveCurrent(Qt::Orientation direction, bool forward, bool extendSelection)
{
    gridWidget_->moveCurrent(direction, forward, extendSelection);
}

void FileGraphicsView::checkAll()
{
    gridWidget_->checkAll();
}

void FileGraphicsView::uncheckAll()
{
    gridWidget_->uncheckAll();
}

void FileGraphicsView::onScrolled()
{
    updateRevealedRect(true);
}

void FileGraphicsView::updateRevealedRect(bool deferred)
{
    const QRectF shown = mapToScene(QRect(0, 0, viewport()->width(), viewport()->height())).boundingRect();
    gridWidget_->setRevealedRect(shown, deferred);
}

void FileGraphicsView::resizeEvent(QResizeEvent*)
{
    // The reserve is taken off whether or not the scroll bar shows, so its coming and going does
    // not change the cell width: a view 822 wide gives the grid 800. The size goes in before the
    // revealed rect, because the pass started by the rect lays out with the new cell size, at once
    // and not deferred.
    gridWidget_->setViewportSize(QSize(width() - kScrollBarReserve, height()));
    updateRevealedRect(false);
}

void FileGraphicsView::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // A mainly sideways turn is left to the parent widget: (120, 30) is ignored, while (30, 120)
    // and a tie scroll the grid.
    if (qAbs(delta.x()) > qAbs(delta.y())) {
        event->ignore();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void FileGraphicsView::keyPressEvent(QKeyEvent* event)
{
    // Shift extends the selection instead of moving it. The handled keys return without the base
    // class, which would otherwise scroll the view on the arrows as well.
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Space:
        gridWidget_->toggleCheckOnSelected();
        return;
    case Qt::Key_Left:
        gridWidget_->moveCurrent(Qt::Horizontal, false, extend);
        return;
    case Qt::Key_Right:
        gridWidget_->moveCurrent(Qt::Horizontal, true, extend);
        return;
    case Qt::Key_Up:
        gridWidget_->moveCurrent(Qt::Vertical, false, extend);
        return;
    case Qt::Key_Down:
        gridWidget_->moveCurrent(Qt::Vertical, true, extend);
        return;
    default:
        QGraphicsView::keyPressEvent(event);
    }
}
