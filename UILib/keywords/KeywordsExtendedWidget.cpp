/*
 * Shows the current images' keywords above a collapsible library with Recent, All and Sets views,
 * and passes on the add and remove requests of all of them as its own signals. initialize() fills
 * the library from a manager and follows its changes; deinitialize(), which the destructor also
 * runs, undoes this. Between the two, and before the first, manager_ is null, so the slots that
 * need it test it. One search field serves both All and Sets: view_ decides where its text goes,
 * and switchView() loads the text that belongs to the view shown. Connections are kept in two
 * lists, so that popover mode and detaching the manager each drop only their own.
 */
#include "KeywordsExtendedWidget.h"

#include "FilterSortSettings.h"
#include "KeywordChangeQueue.h"
#include "KeywordFlowWidget.h"
#include "KeywordManager.h"
#include "KeywordSetFiles.h"
#include "KeywordSetProxyModel.h"
#include "KeywordSetView.h"
#include "LvPushButton.h"
#include "LvMessageBox.h"
#include "PicklistWidget.h"
#include "SearchLineEdit.h"
#include "LogToConsole.h"
#include "SharedSettings.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char kLibraryButtonKey[] = "libraryButtonChecked";
const char kImportFolderKey[] = "KeywordSetImportDirectory";
// Roles of the keyword-set model: the node type, 3 for a keyword set.
constexpr int kNodeTypeRole = Qt::UserRole + 1;
constexpr int kSetNode = 3;

// By the last level's name; an empty path sorts before.
bool keywordLess(const VirtualPath& a, const VirtualPath& b)
{
    // Only the last level is compared, so Animals > Birds and Toys > Birds count as equal and
    // neither sorts before the other. The emptiness test also guards last(), which must not be
    // called on an empty list.
    if (!a.isEmpty() && !b.isEmpty())
        return a.fragments().last().localeAwareCompare(b.fragments().last()) < 0;
    return a.fragments().size() < b.fragments().size();
}

// Returns its argument so that a widget can be created and named in one expression.
QWidget* named(QWidget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A null widget gives a layout without a parent, which must then be handed to another layout with
// addLayout(), as is done for the note row in buildForm().
template <typename Layout>
Layout* plainLayout(QWidget* on, int spacing = 0)
{
    auto* layout = new Layout(on);
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// The property is set to true under the given name so that a style sheet can select dividers by
// kind rather than by object name.
QFrame* divider(QWidget* parent, const char* name, const char* property)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setProperty(property, true);
    return line;
}

} // namespace

KeywordsExtendedWidget::KeywordsExtendedWidget(const QString& name, QWidget* parent)
    : QWidget(parent)
    , current_(new KeywordFlowWidget(this))
    , recent_(new KeywordFlowWidget(this))
    , all_(new KeywordFlowWidget(this))
    , sets_(new KeywordSetView(this))
    , queue_(new KeywordChangeQueue(all_, this))
    , filter_(new SearchLineEdit(this))
    , add_(new QLineEdit(this))
{
    // The object name is also the settings group, so it has to be set before buildForm() reads the
    // saved state of the library button. Widgets built with different names keep separate states.
    setObjectName(QStringLiteral("KeywordsExtendedWidget-%1").arg(name));
    // The current images' keywords are picked, removed and dragged (select
    // mode); the library's lists below show which of theirs are carried.
    current_->setObjectName(QStringLiteral("currentKeywords"));
    // The current and full lists are sorted by name. The recent list gets no sort function,
    // because its order comes from the manager.
    current_->setSortFunction(keywordLess);
    recent_->setObjectName(QStringLiteral("recentKeywords"));
    recent_->setCheckable(true);
    recent_->setAncestor(1, tr("Recent"));
    all_->setObjectName(QStringLiteral("allKeywords"));
    all_->setCheckable(true);
    all_->setSortFunction(keywordLess);
    sets_->setObjectName(QStringLiteral("setView"));
    buildForm();
    buildContextActions();
    connectFullForm(true);
    // These connections are not recorded in formConnections_, so adding and removing keywords
    // keeps working in popover mode.
    connect(current_, &KeywordFlowWidget::removeKeywordsRequested, this,
            &KeywordsExtendedWidget::removeKeywordsRequested);
    for (KeywordFlowWidget* flow : {recent_, all_}) {
        connect(flow, &KeywordFlowWidget::addKeywordsRequested, this, &KeywordsExtendedWidget::addKeywordsRequested);
        connect(flow, &KeywordFlowWidget::removeKeywordsRequested, this,
                &KeywordsExtendedWidget::removeKeywordsRequested);
    }
    connect(sets_, &KeywordSetView::addKeywordsRequested, this, &KeywordsExtendedWidget::addKeywordsRequested);
    connect(sets_, &KeywordSetView::removeKeywordsRequested, this, &KeywordsExtendedWidget::removeKeywordsRequested);
}

// Builds the widget tree from the outside in, then records which widgets belong to which view, and
// restores the saved library state last, when the container it shows or hides exists. The lists,
// the search field and the add line already exist as children of this widget and are moved into
// their holders here.
void KeywordsExtendedWidget::buildForm()
{
    resize(272, 380);
    auto* verticalLayout = plainLayout<QVBoxLayout>(this);
    verticalLayout->addWidget(current_);
    verticalLayout->addSpacing(4);

    QWidget* libraryHolder = named(new QWidget(this), "libraryHolder");
    auto* libraryLayout = plainLayout<QVBoxLayout>(libraryHolder);
    libraryLayout->setContentsMargins(8, 0, 8, 0);
    libraryLayout->addWidget(divider(libraryHolder, "line", "HorizontalDivider"));
    QWidget* buttonRow = named(new QWidget(libraryHolder), "widget_2");
    auto* buttonRowLayout = new QHBoxLayout(buttonRow);
    buttonRowLayout->setContentsMargins(0, 0, 0, 0);
    libraryButton_ = new LvPushButton(tr("Keyword Library"), buttonRow);
    libraryButton_->setObjectName(QStringLiteral("libraryButton"));
    libraryButton_->setFocusPolicy(Qt::NoFocus);
    libraryButton_->setCheckable(true);
    libraryButton_->setFlat(true);
    libraryButton_->setProperty("LeftExpander", true);
    buttonRowLayout->addWidget(libraryButton_);
    buttonRowLayout->addStretch();
    libraryLayout->addWidget(buttonRow);

    libraryContainer_ = named(new QWidget(libraryHolder), "libraryContainer");
    auto* containerLayout = plainLayout<QVBoxLayout>(libraryContainer_);
    QWidget* viewButtons = named(new QWidget(libraryContainer_), "widget");
    auto* viewButtonsLayout = plainLayout<QHBoxLayout>(viewButtons);
    viewActions_ = new QActionGroup(this);
    viewActions_->setExclusive(true);
    const char* buttonNames[] = {"recentButton", "allButton", "setsButton"};
    const QString buttonTexts[] = {tr("Recent"), tr("All"), tr("Sets")};
    // The loop index is stored as the action's data for switchView() and is also the action's
    // position in the group, which setView() looks up. The names and texts therefore have to stay
    // in the order of the View values.
    for (int view = 0; view < 3; ++view) {
        auto* button = new QToolButton(viewButtons);
        button->setObjectName(QLatin1String(buttonNames[view]));
        QAction* action = viewActions_->addAction(buttonTexts[view]);
        action->setData(view);
        action->setCheckable(true);
        action->setChecked(view == RecentView);
        button->setDefaultAction(action);
        // A stretch before each button but the first spreads the three across the full width, with
        // the outer two at the edges.
        if (view > 0)
            viewButtonsLayout->addStretch();
        viewButtonsLayout->addWidget(button);
    }
    containerLayout->addWidget(viewButtons);
    containerLayout->addWidget(divider(libraryContainer_, "line_2", "SubHorizontalDivider"));
    containerLayout->addSpacing(4);

    QWidget* libraryWidgets = named(new QWidget(libraryContainer_), "libraryWidgets");
    auto* widgetsLayout = plainLayout<QVBoxLayout>(libraryWidgets);
    QWidget* recentWidgets = named(new QWidget(libraryWidgets), "recentWidgets");
    plainLayout<QVBoxLayout>(recentWidgets)->addWidget(recent_);
    widgetsLayout->addWidget(recentWidgets);

    QWidget* filterAddHolder = named(new QWidget(libraryWidgets), "filterAddHolder");
    auto* filterAddLayout = plainLayout<QHBoxLayout>(filterAddHolder);
    filterAddPicklist_ = new PicklistWidget(filterAddHolder);
    filterAddPicklist_->setObjectName(QStringLiteral("filterAddPicklist"));
    filterAddPicklist_->setFlat(true);
    // The order matters: onFilterAddPicked() takes index 0 as Filter and any other as Add, and
    // setPopoverMode() disables the menu entry at position 1.
    filterAddPicklist_->addItem(tr("Filter"));
    filterAddPicklist_->addItem(tr("Add"));
    filterAddLayout->addWidget(filterAddPicklist_);
    QWidget* picklistSpacer = named(new QWidget(filterAddHolder), "filterAddPicklistSpacer");
    picklistSpacer->setMinimumSize(4, 0);
    picklistSpacer->setMaximumWidth(4);
    filterAddLayout->addWidget(picklistSpacer);
    QWidget* filterAddControls = named(new QWidget(filterAddHolder), "filterAddControls");
    auto* controlsLayout = plainLayout<QVBoxLayout>(filterAddControls);
    filterControls_ = named(new QWidget(filterAddControls), "filterControls");
    filter_->setParent(filterControls_);
    filter_->setObjectName(QStringLiteral("filter"));
    filter_->setMinimumWidth(100);
    filter_->setPlaceholderText(tr("Filter Keywords"));
    filter_->setStyleSheet(QStringLiteral("QLineEdit { padding-right: 8px; }"));
    filter_->setSearchDelays(250, 200);
    plainLayout<QHBoxLayout>(filterControls_)->addWidget(filter_);
    controlsLayout->addWidget(filterControls_);
    addControls_ = named(new QWidget(filterAddControls), "addControls");
    add_->setParent(addControls_);
    add_->setObjectName(QStringLiteral("addLineEdit"));
    add_->setMinimumWidth(100);
    add_->setPlaceholderText(tr("Add Keywords"));
    add_->setToolTip(tr("Add multiple keywords separated by \",\" or make hierarchical keywords with \">\""));
    plainLayout<QHBoxLayout>(addControls_)->addWidget(add_);
    controlsLayout->addWidget(addControls_);
    // Matches the picklist's first entry, Filter. From then on onFilterAddPicked() shows one of
    // the two controls and hides the other.
    addControls_->hide();
    filterAddLayout->addWidget(filterAddControls, 1);
    setsMenuButton_ = new QToolButton(filterAddHolder);
    setsMenuButton_->setObjectName(QStringLiteral("setsMenuButton"));
    setsMenuButton_->setFixedSize(20, 20);
    QIcon menuIcon(QStringLiteral(":/res/manage_preset.png"));
    menuIcon.addFile(QStringLiteral(":/res/manage_preset_disabled.png"), QSize(), QIcon::Disabled, QIcon::Off);
    menuIcon.addFile(QStringLiteral(":/res/manage_preset_active.png"), QSize(), QIcon::Active, QIcon::Off);
    setsMenuButton_->setIcon(menuIcon);
    setsMenuButton_->setPopupMode(QToolButton::InstantPopup);
    setsMenuButton_->setAutoRaise(true);
    setsMenuButton_->setProperty("MenuIndicator", false);
    setsMenu_ = new QMenu(this);
    setsMenu_->addAction(tr("New Keyword Set..."), this, &KeywordsExtendedWidget::newKeywordSet);
    setsMenu_->addAction(tr("Import Keyword Set..."), this, &KeywordsExtendedWidget::importKeywordSet);
    setsMenuButton_->setMenu(setsMenu_);
    filterAddLayout->addWidget(setsMenuButton_);
    widgetsLayout->addWidget(filterAddHolder);

    QWidget* allWidgets = named(new QWidget(libraryWidgets), "allWidgets");
    auto* allLayout = plainLayout<QVBoxLayout>(allWidgets, 2);
    allLayout->setContentsMargins(0, 4, 0, 0);
    allLayout->addWidget(all_);
    widgetsLayout->addWidget(allWidgets);
    QWidget* setsWidgets = named(new QWidget(libraryWidgets), "setsWidgets");
    plainLayout<QVBoxLayout>(setsWidgets)->addWidget(sets_);
    widgetsLayout->addWidget(setsWidgets);
    containerLayout->addWidget(libraryWidgets);

    // Created without a parent; containerLayout takes ownership when the row is added to it below.
    auto* noteRow = plainLayout<QHBoxLayout>(nullptr);
    noteRow->addStretch();
    virginScanLabel_ = new QLabel(
        tr("The metadata cache is being populated; keywords will appear as they are loaded."), libraryContainer_);
    virginScanLabel_->setObjectName(QStringLiteral("virginScanLabel"));
    virginScanLabel_->setFixedWidth(180);
    virginScanLabel_->setWordWrap(true);
    virginScanLabel_->setProperty("Information", true);
    virginScanLabel_->hide();
    noteRow->addWidget(virginScanLabel_);
    noteRow->addStretch();
    containerLayout->addLayout(noteRow);
    libraryLayout->addWidget(libraryContainer_);
    verticalLayout->addWidget(libraryHolder);

    // A widget may be listed under several views, as the filter and add controls are. Only the
    // listed widgets are hidden and shown; the holders around them stay as they are, so a new
    // control that belongs to one view has to be added here.
    viewWidgets_[RecentView] = {recentWidgets};
    viewWidgets_[AllView] = {allWidgets, filterAddPicklist_, picklistSpacer, filterAddControls};
    viewWidgets_[SetsView] = {setsWidgets, filterAddPicklist_, picklistSpacer, filterAddControls, setsMenuButton_};
    // Child widgets appear together with their parent unless hidden explicitly, so everything
    // outside the Recent view is hidden here. switchView() later hides only the list of the view
    // it leaves.
    for (int view : {AllView, SetsView})
        for (QWidget* widget : viewWidgets_[view])
            widget->hide();
    view_ = RecentView;
    connect(viewActions_, &QActionGroup::triggered, this,
            [this](QAction* action) { switchView(action->data().toInt()); });
    connect(filter_, &SearchLineEdit::searchTextChanged, this, &KeywordsExtendedWidget::onFilter);
    add_->installEventFilter(this);
    // editingFinished comes on Return and also when the line loses focus, so text left in the line
    // is added as well when the user clicks elsewhere.
    connect(add_, &QLineEdit::editingFinished, this, &KeywordsExtendedWidget::onAddLine);
    connect(filterAddPicklist_, &PicklistWidget::currentIndexEdited, this,
            &KeywordsExtendedWidget::onFilterAddPicked);

    SharedSettings settings;
    settings.beginGroup(objectName());
    // setChecked() does not emit clicked, so the container's visibility has to be set by hand to
    // match the restored state.
    libraryButton_->setChecked(settings.value(QLatin1String(kLibraryButtonKey), false).toBool());
    libraryContainer_->setVisible(libraryButton_->isChecked());
    connect(libraryButton_, &QPushButton::clicked, this, [this](bool checked) {
        libraryContainer_->setVisible(checked);
        // The container's height settles once its children are laid out.
        QTimer::singleShot(50, this, [this] {
            // The timer has this widget as its context, so the call is dropped if the widget is
            // destroyed within the 50 ms.
            updateGeometry();
            libraryContainer_->updateGeometry();
            if (QLayout* layout = libraryContainer_->layout())
                layout->activate();
        });
    });
}

// The child widgets are still alive here, since QWidget's destructor deletes them only after this
// body has run. That is why the button can be read and the lists can be cleared.
KeywordsExtendedWidget::~KeywordsExtendedWidget()
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QLatin1String(kLibraryButtonKey), libraryButton_->isChecked());
    deinitialize();
}

// Calls with true and false have to alternate, because a second true would double every
// connection. The constructor makes the first call, and setPopoverMode() calls again only on a
// real change. Handles are stored because connections to lambdas can't be dropped by naming a
// receiver's method.
void KeywordsExtendedWidget::connectFullForm(bool on)
{
    if (!on) {
        for (const QMetaObject::Connection& connection : qAsConst(formConnections_))
            disconnect(connection);
        formConnections_.clear();
        return;
    }
    formConnections_ << connect(sets_, &KeywordSetView::contextMenuRequested, this,
                                &KeywordsExtendedWidget::onContextMenuRequested);
    formConnections_ << connect(sets_, &KeywordSetView::contextKeywordMenuRequested, this,
                                &KeywordsExtendedWidget::onContextKeywordMenuRequested);
    for (KeywordFlowWidget* flow : {recent_, all_})
        formConnections_ << connect(flow, &KeywordFlowWidget::contextKeywordMenuRequested, this,
                                    &KeywordsExtendedWidget::onContextKeywordMenuRequested);
    for (KeywordFlowWidget* flow : {current_, recent_, all_})
        formConnections_ << connect(flow, &KeywordFlowWidget::createKeywordCollectionRequested, this,
                                    &KeywordsExtendedWidget::createKeywordCollectionRequested);
    for (KeywordFlowWidget* flow : {current_, recent_, all_})
        formConnections_ << connect(flow, &KeywordFlowWidget::filterByKeywordsRequested, this,
                                    &KeywordsExtendedWidget::onFilterByKeywordsRequested);
    // What a drop in the set view decided, done in the library.
    formConnections_ << connect(sets_, &KeywordSetView::moveKeywordRequested, this,
                                [this](const VirtualPath& from, const VirtualPath& to) {
                                    // The form's connections exist before initialize() and outlast
                                    // deinitialize(), so the manager is looked up when the signal
                                    // arrives, not when the connection is made.
                                    if (manager_)
                                        manager_->moveKeyword(from, to);
                                });
    formConnections_ << connect(sets_, &KeywordSetView::addKeywordsToSetRequested, this,
                                [this](const QSet<VirtualPath>& keywords, const QString& set) {
                                    if (manager_)
                                        manager_->addKeywordsToSet(keywords, set);
                                });
}

void KeywordsExtendedWidget::setPopoverMode(bool on)
{
    if (on == popoverMode_)
        return;
    popoverMode_ = on;
    // The popover only picks: no context menus, moves or drops on sets.
    connectFullForm(!on);
    // The picklist may have no menu, and value(1) gives null when there is no second entry, so
    // either case skips the step.
    if (QAction* addItem = filterAddPicklist_->menu() ? filterAddPicklist_->menu()->actions().value(1) : nullptr)
        addItem->setEnabled(!on);
    // switchView() shows just what this list holds, so without the button in it a later switch to
    // Sets does not bring up the menu for new and imported sets. The early return above keeps the
    // button from being appended twice.
    if (on)
        viewWidgets_[SetsView].removeAll(setsMenuButton_);
    else
        viewWidgets_[SetsView].append(setsMenuButton_);
    current_->setSingleImage(on);
}

// Does nothing while a manager is attached, so deinitialize() has to come first when changing to
// another one. The lists are filled from the manager's present state, and the connections then
// carry only what changes afterwards.
void KeywordsExtendedWidget::initialize(KeywordManager* manager, FilterSortSettings* filters)
{
    if (manager_ || !manager)
        return;
    manager_ = manager;
    filters_ = filters;
    current_->setKeywordManager(manager);
    recent_->setOrderedKeywords(manager->recents());
    const VirtualPathList all = manager->allKeywords();
    all_->setKeywords(QSet<VirtualPath>(all.cbegin(), all.cend()));
    sets_->setModel(manager->keywordSetProxyModel());
    // The recent list takes each new order directly, while added, removed and moved keywords go to
    // queue_, which was constructed over all_.
    managerConnections_ << connect(manager, &KeywordManager::recentsChanged, recent_,
                                   &KeywordFlowWidget::setOrderedKeywords);
    managerConnections_ << connect(manager, &KeywordManager::keywordAdded, queue_, &KeywordChangeQueue::keywordAdded);
    managerConnections_ << connect(manager, &KeywordManager::keywordRemoved, queue_,
                                   &KeywordChangeQueue::keywordRemoved);
    managerConnections_ << connect(manager, &KeywordManager::keywordMoved, queue_, &KeywordChangeQueue::keywordMoved);
    // The proxy model may be null, in which case the set view has no model and there is no filter
    // to follow.
    if (KeywordSetProxyModel* proxy = manager->keywordSetProxyModel())
        managerConnections_ << connect(proxy, &KeywordSetProxyModel::filterChanged, this,
                                       &KeywordsExtendedWidget::onProxyFilterChanged);
}

void KeywordsExtendedWidget::setVirginScan(bool virginScan)
{
    virginScanLabel_->setVisible(virginScan);
}

// Cuts the manager's signals first, so that none can refill a list while it is being emptied. The
// keywords in current_ are left alone, because they come from setCurrentKeywords() and not from
// the manager. A second call returns at once, and initialize() then accepts a manager again.
void KeywordsExtendedWidget::deinitialize()
{
    if (!manager_)
        return;
    for (const QMetaObject::Connection& connection : qAsConst(managerConnections_))
        disconnect(connection);
    managerConnections_.clear();
    queue_->clear();
    recent_->clear();
    all_->clear();
    sets_->setModel(nullptr);
    current_->setKeywordManager(nullptr);
    manager_ = nullptr;
    filters_ = nullptr;
}

void KeywordsExtendedWidget::onFilterByKeywordsRequested(const QSet<VirtualPath>& keywords)
{
    if (!filters_ || keywords.isEmpty())
        return;
    // The requested keywords replace the filters in force instead of narrowing them. In the other
    // order the reset could wipe the keywords just set.
    filters_->resetToDefaults();
    filters_->setKeywords(keywords);
}

// current_ holds the set as its content, and keywords() reads it back from there; the three
// library views get it as check marks. All four have to be updated together, or a library chip
// could ask to add a keyword that the images already carry.
void KeywordsExtendedWidget::setCurrentKeywords(const QSet<VirtualPath>& keywords)
{
    current_->setKeywords(keywords);
    recent_->setCheckedKeywords(keywords);
    all_->setCheckedKeywords(keywords);
    sets_->setCheckedKeywords(keywords);
}

QSet<VirtualPath> KeywordsExtendedWidget::keywords() const
{
    return current_->keywords();
}

void KeywordsExtendedWidget::setView(View view)
{
    // setChecked() does not emit the group's triggered signal, so the switch has to be made
    // explicitly. A view without an action is ignored.
    if (QAction* action = viewActions_->actions().value(view)) {
        action->setChecked(true);
        switchView(view);
    }
}

void KeywordsExtendedWidget::switchView(int view)
{
    if (view < RecentView || view > SetsView)
        return;
    // Hiding comes before showing because All and Sets share widgets: the other way round, the
    // shared ones would end up hidden. Hiding can also take the focus from the add line, and
    // onAddLine() then still sees the view in which the text was typed.
    for (QWidget* widget : qAsConst(viewWidgets_[view_]))
        widget->hide();
    // Has to be set before the search text is replaced below, because onFilter() uses it to choose
    // the target. Going from All filtered by "bird" to unfiltered Sets empties the field, while
    // all_ keeps "bird" and gives it back on return.
    view_ = View(view);
    for (QWidget* widget : qAsConst(viewWidgets_[view_]))
        widget->show();
    KeywordSetProxyModel* proxy = manager_ ? manager_->keywordSetProxyModel() : nullptr;
    if (view_ == AllView)
        filter_->setSearchText(all_->filter());
    else if (view_ == SetsView)
        filter_->setSearchText(proxy ? proxy->filter() : QString());
    else
        filter_->setSearchText(QString());
}

void KeywordsExtendedWidget::onFilter(const QString& text)
{
    // In the Recent view neither branch applies, so the empty text that switchView() sets there
    // does not clear the filters of the other two.
    if (view_ == AllView) {
        all_->setFilter(text);
    } else if (view_ == SetsView && manager_) {
        if (KeywordSetProxyModel* proxy = manager_->keywordSetProxyModel())
            proxy->setFilter(text);
    }
}

// When the proxy reports a filter that was just typed here, the texts are equal and the field is
// left alone, which keeps the two from answering each other.
void KeywordsExtendedWidget::onProxyFilterChanged(const QString& filter)
{
    // Libraries over one manager share the sets' filter; show it here too.
    if (view_ == SetsView && filter_->text() != filter)
        filter_->setSearchText(filter);
}

void KeywordsExtendedWidget::onFilterAddPicked(int index)
{
    if (index == 0) {
        addControls_->hide();
        filterControls_->show();
        filter_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Adding starts from the whole library.
    filter_->setSearchText(QString());
    // Clears the view's filter right away, whatever the moment at which the search field reports
    // its own change.
    onFilter(QString());
    filterControls_->hide();
    addControls_->show();
    add_->setFocus(Qt::OtherFocusReason);
}

void KeywordsExtendedWidget::onAddLine()
{
    const QString text = add_->text();
    if (text.isEmpty())
        return;
    // Cleared before anything else is done, because Return and the later loss of focus each emit
    // editingFinished. The second call finds an empty line and returns, so the keywords are not
    // handled twice.
    add_->clear();
    const VirtualPathSet typed = VirtualPath::parseList(VirtualPath::KeywordScheme, text);
    if (!manager_ || typed.isEmpty())
        return;
    const VirtualPathSet keywords = manager_->canonicalKeywordPaths(typed);
    // Typed keywords go into the library, and into the sets selected in the
    // Sets view; they are not applied to images.
    bool toSets = false;
    if (view_ == SetsView && sets_->selectionModel()) {
        // The selection may mix sets with other nodes, which are skipped. With two sets and one
        // keyword selected, the typed keywords go into both sets and createKeywords() is not
        // called.
        for (const QModelIndex& index : sets_->selectionModel()->selectedIndexes()) {
            if (index.data(kNodeTypeRole).toInt() != kSetNode)
                continue;
            manager_->addKeywordsToSet(keywords, index.data(Qt::DisplayRole).toString());
            toSets = true;
        }
    }
    // Reached with toSets false in the All view, and in Sets when no set is selected; the keywords
    // then go into the library without belonging to a set.
    if (!toSets && view_ != RecentView)
        manager_->createKeywords(keywords);
}

bool KeywordsExtendedWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == add_ && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // The line must be emptied before it gives up the focus: losing focus emits
        // editingFinished, and onAddLine() would otherwise add the text the user meant to discard.
        add_->clear();
        add_->clearFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void KeywordsExtendedWidget::newKeywordSet()
{
    if (!manager_)
        return;
    // An empty name ends the call with nothing added.
    const QString name = KeywordSetFiles::acceptableSetName(askName(tr("Set Name:"), QString()));
    if (name.isEmpty())
        return;
    manager_->addKeywordSet(name);
    selectSetSoon(name);
}

AutoScrollDetector* KeywordsExtendedWidget::autoScrollDetector() const
{
    return sets_->autoScrollDetector();
}

// The name is captured by value because the caller's string may be gone when the timer fires.
void KeywordsExtendedWidget::selectSetSoon(const QString& name)
{
    // The set's row arrives with the model's next turn.
    QTimer::singleShot(50, this, [this, name] { sets_->selectSet(name); });
}

void KeywordsExtendedWidget::importKeywordSet()
{
    if (!manager_)
        return;
    QSettings settings;
    settings.beginGroup(objectName());
    // Used only until a first import has stored a folder. value(0) gives an empty string if the
    // platform reports no desktop location.
    const QString desktop = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0);
    const QString folder = settings.value(QLatin1String(kImportFolderKey), desktop).toString();
    const QString path = QFileDialog::getOpenFileName(this, tr("Select File"), folder,
                                                      tr("Keyword Sets (*.keywordSet *.txt)"));
    if (path.isEmpty())
        return;
    // Stored before the import is tried, so the next dialog opens in this folder even if the file
    // turns out to be unusable.
    settings.setValue(QLatin1String(kImportFolderKey), QFileInfo(path).absoluteDir().canonicalPath());
    QString error;
    const QString name = KeywordSetFiles::importFile(*manager_, path, &error);
    // An empty name is how importFile() reports failure. Readability is tested only then, to
    // choose between the two messages.
    if (name.isEmpty()) {
        // The reason goes to the log; the user is told the import failed.
        const bool unreadable = !QFileInfo(path).isReadable();
        if (!error.isEmpty())
            LogToConsole(QStringLiteral("Keyword set import of %1: %2").arg(path, error));
        if (unreadable)
            LvMessageBox::warning(this, tr("Error Reading File"), tr("Could not read file '%1'").arg(path),
                                  QMessageBox::Ok);
        else
            LvMessageBox::warning(this, tr("Import Failed"), tr("Failed to import Keyword Set"), QMessageBox::Ok);
        return;
    }
    // Queued before the message is shown, so the new set can become selected while the message is
    // still open.
    selectSetSoon(name);
    LvMessageBox::information(this, tr("Import Succeeded"), tr("Keyword Set '%1' successfully imported").arg(name),
                              QMessageBox::Ok);
}
