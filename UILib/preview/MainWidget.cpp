/*
 * Decides which thumbnail each MainView pane shows as the list's current item, selection and
 * contents change. The list's signals are wired by activate() and dropped by deactivate(). Their
 * handlers adjust m_current, m_multipleSelection and m_pageOffset, then call computeShownItems(),
 * which builds the run of items in m_shownItems, and updateViews(), which deals that run out to
 * the views of the layout. updateViews() works on whatever run was computed last, so a change to
 * the three inputs has no effect until computeShownItems() has run. Pinned views keep their item
 * and take none from the run. The preferences behind the layout, overlays and sampling are read in
 * the constructor and written back in the destructor.
 */
#include "MainWidget.h"

#include "ChildSignals.h"
#include "ThumbnailControlMaster.h"

#include "InfoOverlay.h"
#include "MainScene.h"
#include "MainView.h"
#include "MediaItemsCountTracker.h"
#include "MediaItemsModel.h"
#include "PreviewHooks.h"
#include "PreviewThumbnailList.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"
#include "ThumbnailViewPreviewList.h"
#include "VideoPlayer.h"
#include "WindowConfiguration.h"

#include <QAction>
#include <QActionGroup>
#include <QDebug>
#include <QGuiApplication>
#include <QPalette>
#include <QSet>

namespace {

// Serves as both the object name and the settings group. setSampleSize() spells the same group out
// in its key, so the two must change together or the stored sample size is no longer found.
const QString kGroup = QStringLiteral("MainWidget");
// Inclusive upper bound for the role numbers readSettings() accepts from the stored summary
// fields.
constexpr int kLastItemRole = 331;

}  // namespace

// Creates all kViewCount views up front; a layout only picks how many of them, counted from the
// first, take part. Settings are read before the views exist, so the split mode, display state and
// field list can be handed to each view as it is made.
MainWidget::MainWidget(QWidget* parent, RequestServer* server, bool hasInfoOverlay)
    : QWidget(parent), m_hasInfoOverlay(hasInfoOverlay), m_devicePixelRatio(qApp ? qApp->devicePixelRatio() : 1.0)
{
    setObjectName(kGroup);
    // The gaps between the views show the area's own dark ground.
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, QColor(0x10, 0x10, 0x10));
    setPalette(ground);
    m_sampleSizeGroup = new QActionGroup(this);
    m_sampleSizeGroup->setExclusive(true);
    const QList<QPair<QString, int>> sizes = {{tr("Single Pixel"), 0}, {tr("5x5 Weighted Average"), 1}};
    for (const auto& size : sizes) {
        QAction* action = m_sampleSizeGroup->addAction(size.first);
        action->setCheckable(true);
        action->setData(size.second);
    }
    // QActionGroup::triggered fires when an action is activated, not on setChecked(), so the
    // checkmarks set below and in setSampleSize() do not call back into setSampleSize().
    connect(m_sampleSizeGroup, &QActionGroup::triggered, this,
            [this](QAction* action) { setSampleSize(action->data().toInt()); });
    createPreferenceParts();
    readSettings();
    for (QAction* action : m_sampleSizeGroup->actions())
        action->setChecked(action->data().toInt() == m_sampleSize);
    addPagingShortcut(QStringLiteral("previousLayoutPage"), tr("Previous Layout Page"), Qt::ALT | Qt::Key_PageUp,
                      &MainWidget::pagePrevious);
    addPagingShortcut(QStringLiteral("nextLayoutPage"), tr("Next Layout Page"), Qt::ALT | Qt::Key_PageDown,
                      &MainWidget::pageNext);

    for (int i = 0; i < kViewCount; ++i) {
        auto* view = new MainView(i, this, server);
        m_views.append(view);
        m_auditionSettingIds.append(QString());
        connectView(view);
        connectScene(view->scene());
        view->scene()->setSplitMode(m_splitMode);
        // The first view is left as constructed, with controlsVisible() at its default of false;
        // the others get their bar here.
        if (i > 0)
            view->setControlsVisible(true);
        if (InfoOverlay* overlay = view->infoOverlay()) {
            overlay->setDisplayState(m_displayState);
            overlay->setFields(m_shownSummaryFields);
            overlay->setDevicePixelRatio(m_devicePixelRatio);
            connect(this, &MainWidget::devicePixelRatioChanged, overlay, &InfoOverlay::setDevicePixelRatio);
        }
    }
    // The stored layout is applied once the views can be filled (init).
    const Layout restored = m_layout;
    // The area is first arranged as Single, with m_layout saying so, and only then switched, so
    // setLayout() starts from a state that matches what is on screen.
    m_layout = Single;
    arrangeViews();
    if (restored != Single)
        setLayout(restored, false);
}

MainWidget::~MainWidget()
{
    ChildSignals::endEditAndCutFrom(this);
    // A warning still open outlives the area; its end reaches nothing here.
    if (Notification* warning = m_warningNotification)
        disconnect(warning, nullptr, this, nullptr);
    writeSettings();
}

// The number of views a layout uses. Single and values outside the enumeration give 1, so
// layoutViews() has a view to return even for an unexpected number.
int MainWidget::viewCount(int layout)
{
    switch (layout) {
    case Vertical:
    case Horizontal:
        return 2;
    case Columns:
    case Rows:
        return 3;
    case Quad:
        return 4;
    case Six:
        return 6;
    default:
        return 1;
    }
}

void MainWidget::addPagingShortcut(const QString& identifier, const QString& text, int key, void (MainWidget::*page)())
{
    ShortcutManager* shortcuts = ShortcutManager::instance();
    // Without a ShortcutManager the conditional never creates the QAction. The action the manager
    // returns is the one added and connected, and a null return leaves the area without this
    // shortcut.
    QAction* action =
        shortcuts ? shortcuts->addWindowAction(identifier, text, { QKeySequence(key) }, new QAction(text, this)) : nullptr;
    if (!action)
        return;
    shortcuts->setDefaultCategory(identifier, {QStringLiteral("Navigating"), QStringLiteral("Presets")});
    addAction(action);
    connect(action, &QAction::triggered, this, page);
}

// The handlers take no view argument and several find theirs through sender(). They therefore work
// only when reached by a view's signal; called directly, sender() is null and those handlers
// return without doing anything.
void MainWidget::connectView(MainView* view)
{
    connect(view, &MainView::pinnedChanged, this, &MainWidget::onPinnedChanged);
    connect(view, &MainView::thumbnailDropped, this, &MainWidget::onThumbnailDropped);
    connect(view, &MainView::auditionClicked, this, &MainWidget::onAuditionClicked);
    connect(view, &MainView::cancelClicked, this, &MainWidget::onCancelClicked);
    connect(view, &MainView::applyClicked, this, &MainWidget::onApplyClicked);
    connect(view, &MainView::discardClicked, this, &MainWidget::onDiscardClicked);
    connect(view, &MainView::pinnedEdited, this, &MainWidget::onPinnedEdited);
    connect(view, &MainView::presetDropped, this, &MainWidget::onPresetDropped);
    connect(view, &MainView::auditioningSettingIdChanged, this, &MainWidget::onAuditioningSettingIdChanged);
    connect(view, &MainView::controlsClicked, this, &MainWidget::onControlsClicked);
    connect(view, &MainView::controlsToggleClicked, this, &MainWidget::onControlsToggleClicked);
    connect(view, &MainView::controlsExtendClicked, this, &MainWidget::onControlsExtendClicked);
    connect(view, &MainView::controlsDragStarted, this, &MainWidget::onControlsDragStarted);
}

void MainWidget::onControlsClicked()
{
    forwardGesture(nullptr);
}

void MainWidget::onControlsToggleClicked()
{
    forwardGesture(&PreviewThumbnailList::toggleThumbnailSelection);
}

void MainWidget::onControlsExtendClicked()
{
    forwardGesture(&PreviewThumbnailList::extendSelectionTo);
}

// The grid's drag takes its modifiers from the drag itself.
void MainWidget::onControlsDragStarted(Qt::KeyboardModifiers)
{
    forwardGesture(&PreviewThumbnailList::startDrag);
}

// A click on a view's bar is the grid's own gesture on the view's item; a
// null gesture is the plain click, which makes the item current.
void MainWidget::forwardGesture(void (PreviewThumbnailList::*gesture)(ThumbnailModel*))
{
    // sender() is still the view here, because this runs inside the slot that the view's signal
    // invoked. A view without an item, or an area without a list, ignores the gesture.
    auto* view = qobject_cast<MainView*>(sender());
    if (!view || !view->thumbnailModel() || !m_list)
        return;
    if (gesture)
        (m_list->*gesture)(view->thumbnailModel());
    else
        m_list->setCurrentThumbnail(view->thumbnailModel(), false);
}

// Takes effect once: a null model or a second one is ignored. The roles read from the settings can
// only be checked here, since the model that knows its own fields is not there at construction.
void MainWidget::init(QAbstractItemModel* model)
{
    if (!model || m_model)
        return;
    m_model = model;
    for (MainView* view : m_views)
        view->setModel(model);
    // The overlays show only fields the model offers, and the three marks;
    // stored roles the model does not offer are left out.
    if (auto* items = qobject_cast<MediaItemsModel*>(model)) {
        QList<int> accepted = items->summaryFieldRoles();
        accepted << MediaItemsModel::StarRatingRole << MediaItemsModel::ColorLabelRole << MediaItemsModel::PickFlagRole;
        QList<int> kept;
        if (!m_summaryFieldsDefaulted)
            for (int role : qAsConst(m_shownSummaryFields))
                if (accepted.contains(role) && !kept.contains(role))
                    kept << role;
        // With defaulted fields the filter loop is skipped, kept stays empty and the model's own
        // defaults replace the provisional ones. The same happens when none of the stored roles is
        // offered by the model.
        setShownSummaryFields(kept.isEmpty() ? items->defaultSummaryFieldRoles() : kept);
    }
}

// The first list wins and later ones are ignored. It is only stored here, so it has to be set
// before activate(): a list that arrives while the area is active is not connected until the next
// activation.
void MainWidget::setThumbnailList(PreviewThumbnailList* list)
{
    if (list && !m_list)
        m_list = list;
}

void MainWidget::setFilmstripView(ThumbnailGroupView* view)
{
    if (!view || m_filmstripView)
        return;
    m_filmstripView = view;
    // The list lives with the view.
    setThumbnailList(new ThumbnailViewPreviewList(view));
}

ThumbnailGroupView* MainWidget::filmstripView() const
{
    return qobject_cast<ThumbnailGroupView*>(m_filmstripView.data());
}

void MainWidget::setWindowConfiguration(WindowConfiguration* configuration)
{
    if (configuration && !m_windowConfiguration)
        m_windowConfiguration = configuration;
}

WindowConfiguration* MainWidget::windowConfiguration() const
{
    return qobject_cast<WindowConfiguration*>(m_windowConfiguration.data());
}

// Picks the one full-screen entry that fits the window state. A checked full-screen preview comes
// first, even with dual windows on, so that the menu offers the action that is in force; otherwise
// dual windows decide between the secondary and primary action.
QAction* MainWidget::fullScreenMenuAction() const
{
    const WindowConfiguration* configuration = windowConfiguration();
    if (!configuration)
        return nullptr;
    if (configuration->fullScreenPreviewAction()->isChecked())
        return configuration->fullScreenPreviewAction();
    if (configuration->dualWindowsAction()->isChecked())
        return configuration->secondaryFullScreenAction();
    return configuration->primaryFullScreenAction();
}

// ---- Settings

void MainWidget::readSettings()
{
    SharedSettings settings;
    settings.beginGroup(kGroup);
    const QVariant brush = settings.value(QStringLiteral("backgroundBrush"), QBrush(QColor(0x22, 0x22, 0x22)));
    // The dark default applies only when the key is absent. A stored value of another type becomes
    // an empty QBrush, which paints nothing.
    m_backgroundBrush = brush.canConvert<QBrush>() ? brush.value<QBrush>() : QBrush();
    // Unsigned comparisons: negatives are out of range too, and so is anything
    // that is no number.
    const auto below = [&settings](const QString& key, int fallback, uint end) {
        bool ok = false;
        const int value = settings.value(key, fallback).toInt(&ok);
        // Casting to uint folds both range checks into one: with end 7, a stored 9 fails, and -1
        // becomes 4294967295 and fails too. Both then give the fallback, so the enum casts below
        // get only values within the given range.
        return ok && uint(value) < end ? value : fallback;
    };
    m_sampleSize = below(QStringLiteral("sampleSize"), 1, 2);
    m_layout = Layout(below(QStringLiteral("layout"), Single, 7));
    m_displayState = InfoOverlay::DisplayState(below(QStringLiteral("displayState"), 0, 3));
    m_viewsLinked = settings.value(QStringLiteral("viewsLinked"), true).toBool();
    // Item-data roles only; numbers outside them are damaged settings.
    for (const QString& stored : settings.value(QStringLiteral("shownSummaryFields")).toStringList()) {
        bool ok = false;
        const int role = stored.toInt(&ok);
        if (ok && role >= MediaItemsModel::FileNameRole && role <= kLastItemRole)
            m_shownSummaryFields.append(role);
    }
    // A missing list, an empty one and one with nothing but damaged entries are treated alike. The
    // flag tells init() that these fields were not chosen by the user, so it may swap in the
    // model's defaults.
    m_summaryFieldsDefaulted = m_shownSummaryFields.isEmpty();
    if (m_summaryFieldsDefaulted)
        m_shownSummaryFields = defaultSummaryFields();
    m_preferredLayout = Layout(below(QStringLiteral("preferredLayout"), Horizontal, 7));
    m_preferredAuditionLayout = Layout(below(QStringLiteral("preferredAuditionLayout"), Horizontal, 7));
    settings.endGroup();
    // Read after endGroup() because the key belongs to another group; inside the group it would be
    // looked up beneath MainWidget. writeSettings() does not store it.
    m_scrollToZoom = settings.value(QStringLiteral("FilterDialog/scrollToZoom"), true).toBool();
}

void MainWidget::writeSettings() const
{
    SharedSettings settings;
    settings.beginGroup(kGroup);
    settings.setValue(QStringLiteral("backgroundBrush"), m_backgroundBrush);
    settings.setValue(QStringLiteral("sampleSize"), m_sampleSize);
    settings.setValue(QStringLiteral("layout"), int(m_layout));
    settings.setValue(QStringLiteral("displayState"), int(m_displayState));
    settings.setValue(QStringLiteral("viewsLinked"), m_viewsLinked);
    QStringList fields;
    for (int role : m_shownSummaryFields)
        fields << QString::number(role);
    settings.setValue(QStringLiteral("shownSummaryFields"), fields);
    settings.setValue(QStringLiteral("preferredLayout"), int(m_preferredLayout));
    settings.setValue(QStringLiteral("preferredAuditionLayout"), int(m_preferredAuditionLayout));
    settings.endGroup();
}

// ---- Activation

void MainWidget::activate()
{
    // A repeated call does nothing, which also keeps the list's signals from being connected
    // twice.
    if (m_active)
        return;
    m_active = true;
    emit activeChanged(true);
    if (m_list) {
        PreviewThumbnailList* list = m_list;
        // The handles are kept so that deactivate() can cut exactly these connections, including
        // the tracker's one added below. While inactive, list changes no longer reach the views.
        m_listConnections = {
            connect(list, &PreviewThumbnailList::selectionChanged, this, &MainWidget::onSelectionChanged),
            connect(list, &PreviewThumbnailList::currentChanged, this, &MainWidget::onCurrentChanged),
            connect(list, &PreviewThumbnailList::inserted, this, &MainWidget::onThumbnailModelListChanged),
            connect(list, &PreviewThumbnailList::removed, this, &MainWidget::onThumbnailModelListChanged),
            connect(list, &PreviewThumbnailList::moved, this, &MainWidget::onThumbnailModelListChanged),
            connect(list, &PreviewThumbnailList::cleared, this, &MainWidget::onThumbnailModelListChanged),
            connect(list, &PreviewThumbnailList::sorted, this, &MainWidget::onThumbnailModelListChanged),
            connect(list, &PreviewThumbnailList::batchBegun, this, &MainWidget::onBatchBegun),
            connect(list, &PreviewThumbnailList::batchFinalized, this, &MainWidget::onBatchFinalized),
        };
        auto* items = qobject_cast<MediaItemsModel*>(m_model);
        if (MediaItemsCountTracker* tracker = items ? items->countTracker() : nullptr) {
            // Taken over before connecting, so that onCountChanged() compares its first signal
            // with the real count and not with the -1 that deactivate() leaves.
            m_numSelected = tracker->numSelected();
            m_listConnections << connect(tracker, &MediaItemsCountTracker::countChanged, this,
                                         &MainWidget::onCountChanged);
        }
        // The selection comes first: onCurrentChanged() fills the views, and computeShownItems()
        // needs m_multipleSelection to know whether to draw from the selection or from the whole
        // list.
        onSelectionChanged();
        onCurrentChanged(list->currentIndex());
    }
    for (MainView* view : m_views)
        view->scene()->skipZoomStateRestore();
}

void MainWidget::deactivate()
{
    if (!m_active)
        return;
    for (const auto& connection : m_listConnections)
        disconnect(connection);
    m_listConnections.clear();
    closeMultipleSelectionWarning();
    m_multipleSelection = false;
    // Reset before the views are unpinned below. Unpinning can lead to onPinnedChanged(), and with
    // m_current at -1 a recomputation there yields an empty run instead of loading items into
    // views that are being emptied.
    m_current = m_previousCurrent = -1;
    m_shownItems.clear();
    // Goes over every view, not just those of the layout, since a view outside the current layout
    // may still hold an item or a pin from an earlier one.
    for (MainView* view : m_views) {
        view->unload(false);
        view->setPinned(false);
        view->setAwaitingPreset(false);
        view->setAuditionReference(false);
    }
    if (m_showOriginal)
        setShowOriginal(false);
    m_numSelected = -1;
    // The crop frame belongs to the preview: an open crop is applied and
    // its panel folds, whatever page or window takes the preview's place.
    if (PreviewHooks::cropToolActive())
        PreviewHooks::finishCropTool();
    m_active = false;
    emit activeChanged(false);
}

QList<MainView*> MainWidget::layoutViews() const
{
    return m_views.mid(0, viewCount(m_layout));
}

int MainWidget::unpinnedViewCount() const
{
    int count = 0;
    for (MainView* view : layoutViews())
        count += view->isPinned() ? 0 : 1;
    return count;
}

bool MainWidget::anyViewInAuditionState() const
{
    for (MainView* view : layoutViews()) {
        if (view->isInAuditionState())
            return true;
    }
    return false;
}

bool MainWidget::isSameItem(MainView* view, const QPersistentModelIndex& index) const
{
    return view->thumbnailModel() && view->thumbnailModel()->persistentIndex() == index;
}

MainView* MainWidget::firstViewShowingAnItem() const
{
    for (MainView* view : m_views) {
        if (view->thumbnailModel())
            return view;
    }
    return nullptr;
}

// ---- Following the current item and the selection

void MainWidget::onCurrentChanged(int current)
{
    // A current of -1 is remembered, but the handler then returns, so the views keep their
    // pictures until the list, the selection or a pin triggers a recomputation.
    m_current = current;
    if (current < 0 || !m_list)
        return;
    ThumbnailModel* thumbnail = m_list->at(current);
    if (!thumbnail)
        return;
    const QList<MainView*> views = layoutViews();
    // Views taking part in an audition follow the current item even when pinned. They are loaded
    // before the check below, so the new item then counts as already on screen.
    for (MainView* view : views) {
        if (view->isAuditionReference() || !view->auditioningSettingId().isEmpty())
            view->load(thumbnail);
    }
    bool alreadyShown = false;
    for (MainView* view : views)
        alreadyShown = alreadyShown || isSameItem(view, thumbnail->persistentIndex());
    const int unpinned = unpinnedViewCount();
    if (alreadyShown) {
        // Picking an item already on screen leaves the block where it is.
        m_pageOffset = 0;
        for (MainView* view : views) {
            if (!view->thumbnailModel() || view->isPinned())
                continue;
            if (!m_shownItems.isEmpty()) {
                const int a = m_shownItems.indexOf(view->thumbnailModel()->persistentIndex());
                const int b = m_shownItems.indexOf(thumbnail->persistentIndex());
                // Offset from the new current item back to the first unpinned view's item. With
                // items 10, 11 and 12 on screen, picking 12 gives a = 0 and b = 2, so the offset
                // is -2 and the run starts at 10 again.
                m_pageOffset = a - b;
            }
            break;
        }
    } else if (current < m_previousCurrent && unpinned != 0) {
        // Stepping back: the new item becomes the last unpinned view's.
        m_pageOffset = current < unpinned - 1 ? -current : 1 - unpinned;
    } else {
        // A step forward, or having no unpinned view, puts the current item at the head of the
        // run. computeShownItems() may still pull the run back near the end of the list.
        m_pageOffset = 0;
    }
    computeShownItems();
    updateViews(true);
    m_previousCurrent = current;
}

void MainWidget::onSelectionChanged()
{
    if (!m_list)
        return;
    const bool multi = m_list->numSelected() >= 2;
    // With fewer than two items selected before and after, there is nothing to do here: the
    // current item alone decides, through onCurrentChanged().
    if (!m_multipleSelection && !multi)
        return;
    if (multi != m_multipleSelection) {
        if (multi) {
            if (!m_warningTimer->isActive())
                m_warningTimer->start();
            for (MainView* view : m_views) {
                ThumbnailModel* shown = view->thumbnailModel();
                // If an unpinned view shows an item outside the new selection, the old paging
                // position means nothing within it, so the run starts from the current item. When
                // all shown items are selected, the offset is kept.
                if (!view->isPinned() && shown && !shown->isSelected())
                    m_pageOffset = 0;
            }
        } else {
            closeMultipleSelectionWarning();
            m_pageOffset = 0;
        }
    }
    m_multipleSelection = multi;
    computeShownItems();
    updateViews(false);
}

void MainWidget::onThumbnailModelListChanged()
{
    if (!m_list)
        return;
    // Inside a batch only the need for an update is noted; onBatchFinalized() then does it once,
    // not for each inserted or removed item.
    if (m_list->inBatch()) {
        m_listChangePending = true;
        return;
    }
    m_current = m_list->currentIndex();
    // With -1 here the next current change cannot pass for a step back, since the row numbers from
    // before the list changed no longer compare with the new ones.
    m_previousCurrent = -1;
    m_pageOffset = 0;
    computeShownItems();
    updateViews(false);
}

void MainWidget::onCountChanged(int numSelected, int, int, bool)
{
    if (numSelected == m_numSelected)
        return;
    m_numSelected = numSelected;
    // Only a drop to zero selected items rebuilds the views; other changes in the count are left
    // to onSelectionChanged().
    if (numSelected == 0)
        onThumbnailModelListChanged();
}

void MainWidget::onBatchFinalized()
{
    if (m_listChangePending && m_list && !m_list->inBatch())
        onThumbnailModelListChanged();
    m_listChangePending = false;
}

// Builds m_shownItems, a consecutive run taken from the sorted selection when several items are
// selected, otherwise from the whole list. The run starts at the current item plus m_pageOffset.
// m_pageOffset is corrected here as well, so paging and later calls go on from the position really
// shown.
void MainWidget::computeShownItems()
{
    m_shownItems.clear();
    if (m_current < 0 || !m_list)
        return;
    const int unpinned = unpinnedViewCount();
    QModelIndexList candidates;
    int start = -1;
    int size = 0;
    if (m_multipleSelection) {
        candidates = m_list->selectedIndexes();
        m_list->sortInListOrder(candidates);
        size = candidates.size();
        ThumbnailModel* current = m_list->at(m_current);
        // A current item that is not part of the selection gives -1, start stays at -1, and the
        // run begins with the first selected item.
        const int j = current ? candidates.indexOf(current->persistentIndex()) : -1;
        if (j >= 0) {
            if (j + m_pageOffset + unpinned > size)
                m_pageOffset = size - unpinned - j;
            start = j + m_pageOffset;
        }
    } else {
        size = m_list->count();
        // Keeps the unpinned views filled at the end of the list. With 8 items, current 5 and 4
        // unpinned views, 5 + 0 + 4 exceeds 8, so the offset becomes -1 and items 4 to 7 are
        // shown.
        if (m_current + m_pageOffset + unpinned > size)
            m_pageOffset = size - unpinned - m_current;
        start = m_current + m_pageOffset;
    }
    if (size == 0)
        return;
    // With fewer items than unpinned views the correction above can push start below zero: 2
    // items, 4 views and current 1 give -2, which is clamped to 0. The empty case has to return
    // first, as size - 1 would then lie below the lower bound.
    int idx = qBound(0, start, size - 1);
    // Collects up to kViewCount items, not just one for each unpinned view, because updateViews()
    // passes over those already held by pinned views and needs others to take their place.
    for (; idx < size && m_shownItems.size() < kViewCount; ++idx) {
        if (m_multipleSelection) {
            m_shownItems.append(QPersistentModelIndex(candidates.at(idx)));
        } else if (ThumbnailModel* thumbnail = m_list->at(idx)) {
            m_shownItems.append(thumbnail->persistentIndex());
        }
    }
}

// Deals m_shownItems out to the layout's views in order, each item used once. For example, with
// items 3, 4, 5 and 6 and the middle of three views pinned to 4, the first view gets 3, the pinned
// view is passed over, and the last gets 5. currentChanged is true only when the current item
// moved, which is what lets fully pinned views follow it.
void MainWidget::updateViews(bool currentChanged)
{
    const QList<MainView*> views = layoutViews();
    QSet<QPersistentModelIndex> pinned;
    int pinnedViews = 0;
    for (MainView* view : views) {
        // An auditioning view is not counted as pinned, and its item is not held back from the
        // other views, so several views can show the same picture with different presets.
        if (!view->isPinned() || !view->auditioningSettingId().isEmpty())
            continue;
        ++pinnedViews;
        if (ThumbnailModel* shown = view->thumbnailModel()) {
            // The pinned item has left the model, so the pin is lifted and the view can be filled
            // again.
            if (shown->persistentIndex().isValid())
                pinned.insert(shown->persistentIndex());
            else
                view->setPinned(false);
        }
    }
    // Every view pinned to one item: they all move to the new current item.
    if (currentChanged && pinnedViews > 0 && pinnedViews == views.size() && pinned.size() == 1 && m_pageOffset == 0
        && !m_shownItems.isEmpty()) {
        ThumbnailModel* first = m_list ? m_list->find(m_shownItems.first()) : nullptr;
        for (MainView* view : views) {
            if (first && view->thumbnailModel() && !isSameItem(view, m_shownItems.first()))
                view->load(first);
        }
        return;
    }
    QList<QPersistentModelIndex> queue = m_shownItems;
    for (MainView* view : views) {
        ThumbnailModel* candidate = nullptr;
        while (!queue.isEmpty() && !candidate) {
            const QPersistentModelIndex next = queue.takeFirst();
            if (next.isValid() && !pinned.contains(next) && m_list)
                candidate = m_list->find(next);
        }
        ThumbnailModel* shown = view->thumbnailModel();
        if (!candidate) {
            // The run is used up: an unpinned view goes blank, while a pinned one keeps its
            // picture.
            if (shown && !view->isPinned())
                view->unload(false);
            continue;
        }
        if (shown && isSameItem(view, candidate->persistentIndex()))
            continue;
        if (view->isPinned()) {
            // A pinned view must not use up a candidate, so it goes back to the head of the queue
            // for the next view.
            queue.prepend(candidate->persistentIndex());
            continue;
        }
        // The zoom source is looked up before load(), because afterwards this view shows an item
        // itself and could be found as its own source. Only a view that was empty takes over
        // another's zoom.
        MainView* zoomSource = !shown && m_viewsLinked ? firstViewShowingAnItem() : nullptr;
        view->load(candidate);
        copyViewZoom(zoomSource, view);
    }
}

// Fit mode is passed on as a mode rather than a scale, so that each view fits its own picture
// whatever its size. Otherwise position and scale are copied as numbers.
void MainWidget::copyViewZoom(MainView* from, MainView* to)
{
    if (!from || !to || from == to)
        return;
    MainScene* source = from->scene();
    if (source->isInZoomFitMode())
        to->scene()->zoomFit();
    else
        to->scene()->setZoom(source->previewPos(), source->previewScale());
}

// ---- Pinning and drops

void MainWidget::onPinnedChanged(bool pinned)
{
    auto* view = qobject_cast<MainView*>(sender());
    // Pinning changes nothing on screen. Unpinning brings the view back into the run, except
    // during an audition, where refilling the views would disturb the comparison.
    if (pinned || !view || !view->thumbnailModel())
        return;
    if (!m_active || !anyViewInAuditionState()) {
        computeShownItems();
        updateViews(false);
    }
}

void MainWidget::onThumbnailDropped(ThumbnailModel* thumbnail)
{
    if (m_active && anyViewInAuditionState())
        return;
    auto* target = qobject_cast<MainView*>(sender());
    if (!thumbnail || !target)
        return;
    // Views already showing the dropped item are pinned to it first. Otherwise updateViews() would
    // see the item as held by the target and give those views another one.
    for (MainView* view : m_views) {
        if (isSameItem(view, thumbnail->persistentIndex()))
            view->setPinned(true);
    }
    MainView* zoomSource = !target->thumbnailModel() && m_viewsLinked ? firstViewShowingAnItem() : nullptr;
    target->setPinned(true);
    target->load(thumbnail);
    copyViewZoom(zoomSource, target);
    updateViews(false);
}

// ---- Tool view

bool MainWidget::setToolView(MainView* view, QList<QGraphicsItem*>& itemsOut)
{
    // A refusal leaves itemsOut untouched, so the caller has to check the result before using the
    // list.
    if (m_loadingAuditionView)
        return false;
    // A QGraphicsItem can be in only one scene at a time, so the previous host gives the tool
    // items up before they are handed to the new view.
    if (m_toolView && m_toolView != view)
        m_toolView->releaseToolItems();
    m_toolView = view;
    itemsOut = m_toolItems;
    return true;
}

void MainWidget::clearToolView(MainView* view)
{
    // Only the present host can clear the entry; a late call from a former host does not displace
    // the view that took over.
    if (m_toolView == view)
        m_toolView = nullptr;
}

void MainWidget::setVideoPlayer(VideoPlayer* player)
{
    m_videoPlayer = player;
}

void MainWidget::setCropAndRotateControl(QObject* control)
{
    for (MainView* view : qAsConst(m_views))
        view->setCropAndRotateControl(control);
}

VideoPlayer* MainWidget::videoPlayer() const
{
    return qobject_cast<VideoPlayer*>(m_videoPlayer.data());
}

QList<int> MainWidget::defaultSummaryFields()
{
    return {MediaItemsModel::FileNameRole, MediaItemsModel::DimensionsRole};
}

void MainWidget::setShownSummaryFields(const QList<int>& fields)
{
    // Skipping an unchanged list is sound because the constructor already gave each overlay the
    // same fields.
    if (fields == m_shownSummaryFields)
        return;
    m_shownSummaryFields = fields;
    for (MainView* view : m_views) {
        if (InfoOverlay* overlay = view->infoOverlay())
            overlay->setFields(fields);
    }
}

ThumbnailModel* MainWidget::thumbnailForId(const QUuid& id) const
{
    // A null id is turned away at once, so it cannot match an item that has no id of its own. The
    // search below is linear over the list.
    if (!m_list || id.isNull())
        return nullptr;
    for (int i = 0; i < m_list->count(); ++i) {
        ThumbnailModel* thumbnail = m_list->at(i);
        const MediaItemPtr item = thumbnail ? thumbnail->persistentIndex().data(MediaItemsModel::MediaItemRole)
                                                  .value<MediaItemPtr>()
                                            : MediaItemPtr();
        if (item && item->id() == id)
            return thumbnail;
    }
    return nullptr;
}

// Asks the view hosting the tool items, or the main view when there is none, for the areas to
// render ahead. Both rectangles may have been written even when the result is false, which also
// covers an empty area.
bool MainWidget::preCacheAreas(const ImageMediaItem& item, IntRect& fullImageScaled, IntRect& desiredArea) const
{
    MainView* view = m_toolView ? m_toolView.data() : mainView();
    if (!view || !view->scene())
        return false;
    view->scene()->calculateScaledAreaAndDesiredAreaForPreCaching(item, fullImageScaled, desiredArea);
    return !fullImageScaled.IsEmpty() && !desiredArea.IsEmpty();
}

void MainWidget::setControlMaster(ThumbnailControlMaster* master, QAction* lastAction, QAction* extraAction)
{
    m_controlMaster = master;
    m_menuLastAction = lastAction;
    m_menuExtraAction = extraAction;
}

void MainWidget::showViewContextMenu(const QPoint& globalPos, const QPersistentModelIndex& index,
                                     const QString& settingId)
{
    auto* master = qobject_cast<ThumbnailControlMaster*>(m_controlMaster.data());
    if (!master) {
        qWarning() << "MainWidget: no thumbnail menu was handed to the preview; no menu at" << globalPos;
        return;
    }
    // The area's own "Customize Preview..." and full-screen entry unless
    // others were handed over.
    QAction* last = m_menuLastAction ? m_menuLastAction.data() : m_customizeAction;
    QAction* extra = m_menuExtraAction ? m_menuExtraAction.data() : fullScreenMenuAction();
    master->showContextMenu(this, globalPos, QModelIndex(index), last, extra, nullptr, settingId);
}

void MainWidget::setSampleSize(int size)
{
    // Only the two sizes offered by the action group are accepted. The value is stored at once,
    // without waiting for writeSettings() in the destructor.
    if (size != 0 && size != 1)
        return;
    m_sampleSize = size;
    for (QAction* action : m_sampleSizeGroup->actions())
        action->setChecked(action->data().toInt() == size);
    SharedSettings().setValue(QStringLiteral("MainWidget/sampleSize"), size);
}
