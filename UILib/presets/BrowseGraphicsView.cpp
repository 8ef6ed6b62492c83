/*
 * Joins the preset grid to a scrolling view. Resizing and scrolling map the view's rectangle into
 * the scene and hand it to the grid, which fills it with frames; the grid's sizeChanged in turn
 * sets the scene rectangle and so the scroll range. Arrow keys and the first focus become moves of
 * the current preset, while a sideways wheel goes to the parent. The scene adds a menu for the
 * background that shows and hides factory presets through the grid.
 */
#include "BrowseGraphicsView.h"

#include "BrowseGraphicsWidget.h"
#include "Preset.h"
#include "PresetManager.h"
#include "WindowUtils.h"

#include <QActionGroup>
#include <QGraphicsSceneContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

// Room the grid leaves for the vertical scroll bar.
constexpr int kScrollBarAllowance = 22;

} // namespace

BrowseGraphicsView::BrowseGraphicsScene::BrowseGraphicsScene(BrowseGraphicsView* view)
    : QGraphicsScene(view), view_(view)
{
    // A click on the background then leaves the focus item as it is.
    setStickyFocus(true);
}

void BrowseGraphicsView::BrowseGraphicsScene::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // A preset cell or a category header has its own menu.
    QGraphicsScene::contextMenuEvent(event);
    if (event->isAccepted() || !presetManager_)
        return;
    QMenu menu(event->widget());
    QAction* title = menu.addAction(QGraphicsScene::tr("Show/Hide Factory Presets"));
    title->setEnabled(false);
    menu.addSeparator();
    QList<Preset*> factory;
    for (Preset* preset : presetManager_->presets())
        if (preset && preset->isFactory())
            factory.append(preset);
    std::sort(factory.begin(), factory.end(), [](const Preset* a, const Preset* b) {
        return QString::compare(a->presetName(), b->presetName(), Qt::CaseInsensitive) < 0;
    });
    // Gathers the entries so that one connection serves them all; not exclusive, each can be
    // checked independently of the others.
    auto* group = new QActionGroup(this);
    group->setExclusive(false);
    for (Preset* preset : qAsConst(factory)) {
        // Doubled, an ampersand shows and underlines nothing.
        QAction* entry = menu.addAction(QString(preset->presetName()).replace(QLatin1Char('&'), QStringLiteral("&&")));
        entry->setCheckable(true);
        entry->setChecked(!presetManager_->isPresetHidden(preset));
        // The id as text, not the pointer, which could dangle by the time the entry is chosen.
        entry->setData(preset->uuid().toString());
        group->addAction(entry);
    }
    PresetManager* manager = presetManager_;
    BrowseGraphicsView* view = view_;
    // When this signal comes the entry has already flipped, so unchecked now means hide.
    QObject::connect(group, &QActionGroup::triggered, group, [manager, view](QAction* entry) {
        // Gone while the menu was open: nothing to show or hide.
        if (Preset* preset = manager->findPreset(QUuid(entry->data().toString())))
            view->grid()->setPresetHidden(preset, !entry->isChecked());
    });
    menu.exec(nearestPointOnAScreen(event->screenPos()));
    // Its parent is the scene, so without this each menu would leave a group behind until the
    // scene goes.
    delete group;
}

BrowseGraphicsView::BrowseGraphicsView(BrowseGraphicsWidget* grid, QWidget* parent)
    : QGraphicsView(parent), grid_(grid), scene_(new BrowseGraphicsScene(this))
{
    setObjectName(QStringLiteral("BrowseGraphicsView"));
    setAcceptDrops(false);
    setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing, true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Goes with kScrollBarAllowance, which is taken off the grid's width whether or not the
    // content overflows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundBrush(QColor(40, 40, 40));
    setScene(scene_);
    scene_->addItem(grid_);
    // A scene rectangle left to itself only grows, so the scroll range would stay long after
    // categories close.
    connect(grid_, &BrowseGraphicsWidget::sizeChanged, this,
            [this](QSizeF size) { setSceneRect(QRectF(0, 0, size.width(), size.height())); });
    connect(grid_, &BrowseGraphicsWidget::currentPresetIdChanged, this, &BrowseGraphicsView::currentPresetIdChanged);
    connect(grid_, &BrowseGraphicsWidget::thumbnailActivated, this, &BrowseGraphicsView::thumbnailActivated);
    connect(grid_, &BrowseGraphicsWidget::revealedItemsUpdated, this, [this] { update(); });
    // On the parent window, not on the view: the keys act wherever the
    // focus is while the browser shows.
    if (parent) {
        for (const QKeySequence& key : {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}) {
            // The shortcuts belong to the parent and may outlive the view; their connection ends
            // with the grid.
            auto* shortcut = new QShortcut(key, parent);
            shortcut->setContext(Qt::ApplicationShortcut);
            connect(shortcut, &QShortcut::activated, grid_, &BrowseGraphicsWidget::deleteOrHideSelectedPreset);
        }
    } else {
        qWarning("BrowseGraphicsView: made without a parent: Delete and Backspace do nothing");
    }
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &BrowseGraphicsView::onScrolled);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &BrowseGraphicsView::onScrolled);
}

BrowseGraphicsView::~BrowseGraphicsView()
{
    // Left in the scene, the grid would be destroyed only with the view's children, after this
    // class's part of the object has ended.
    scene_->removeItem(grid_);
    delete grid_;
    grid_ = nullptr;
}

void BrowseGraphicsView::initialize(const MediaItemPtr& mediaItem, PresetManager* manager, QWindow* window)
{
    grid_->initialize(mediaItem, manager, window);
    scene_->setPresetManager(manager);
}

int BrowseGraphicsView::columns() const
{
    return grid_->columns();
}

void BrowseGraphicsView::setColumns(int columns)
{
    grid_->setColumns(columns);
}

QString BrowseGraphicsView::filter() const
{
    return grid_->filter();
}

void BrowseGraphicsView::setFilter(const QString& filter)
{
    grid_->setFilter(filter);
}

QUuid BrowseGraphicsView::currentPresetId() const
{
    return QUuid(grid_->currentPresetId());
}

void BrowseGraphicsView::reloadAndSelect(const QUuid& presetId)
{
    grid_->reloadAndSelect(presetId);
}

void BrowseGraphicsView::updateRevealedRect(bool deferred)
{
    // Takes the whole widget, the scroll bar's strip included. The extra width does no harm: the
    // grid picks its rows by y and height alone.
    grid_->setRevealedRect(mapToScene(QRect(0, 0, width(), height())).boundingRect(), deferred);
}

void BrowseGraphicsView::resizeEvent(QResizeEvent* event)
{
    // The base keeps the scroll bars' ranges in step with the new size.
    QGraphicsView::resizeEvent(event);
    // A view 422 wide leaves 400 for the cells. This goes first, so that the new content size has
    // reached the scene rectangle before the revealed part is mapped.
    grid_->setViewportSize(QSize(width() - kScrollBarAllowance, height()));
    updateRevealedRect(false);
}

void BrowseGraphicsView::onScrolled()
{
    // Deferred, so a burst of scroll steps shares one pass of the grid.
    updateRevealedRect(true);
}

void BrowseGraphicsView::wheelEvent(QWheelEvent* event)
{
    // A sideways swipe belongs to the parent; the grid only scrolls down.
    const QPoint delta = event->angleDelta();
    // A delta of (120, 30) is passed on; (30, 120) and a tie scroll the grid.
    if (std::abs(delta.x()) > std::abs(delta.y())) {
        event->ignore();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void BrowseGraphicsView::focusInEvent(QFocusEvent* event)
{
    // With nothing current the direction does not matter: the grid picks its first preset.
    if (grid_->currentPresetId().isEmpty())
        grid_->moveCurrent(Qt::Horizontal, true);
    QGraphicsView::focusInEvent(event);
}

void BrowseGraphicsView::keyPressEvent(QKeyEvent* event)
{
    // The arrows walk the presets: across in reading order, down by column.
    switch (event->key()) {
    case Qt::Key_Left:
        grid_->moveCurrent(Qt::Horizontal, false);
        break;
    case Qt::Key_Right:
        grid_->moveCurrent(Qt::Horizontal, true);
        break;
    case Qt::Key_Up:
        grid_->moveCurrent(Qt::Vertical, false);
        break;
    case Qt::Key_Down:
        grid_->moveCurrent(Qt::Vertical, true);
        break;
    default:
        QGraphicsView::keyPressEvent(event);
        return;
    }
    // An arrow stops here, or the base would scroll with it as well.
    event->accept();
}
