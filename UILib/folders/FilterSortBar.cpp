/*
 * Shows the filter and sort settings of a media model in one row of controls and writes the user's
 * choices back to them. The settings object holds the real state: a click goes to a setter there,
 * and its change signal brings the new value back to the control. setMediaItemsModel() makes these
 * links and drops those of the model before, so it has to run before the controls have any effect.
 * Which controls show is worked out in one place from the settings' flags. The keyword popover and
 * the gear menu are filled from the settings at the moment they open.
 */
#include "FilterSortBar.h"

#include "ColorLabelMultiSelect.h"
#include "FlagMultiSelect.h"
#include "KeywordManager.h"
#include "KeywordsPopover.h"
#include "PreferencesManager.h"
#include "RatingComparisonButton.h"
#include "FilterSortPresetManager.h"
#include "FilterSortSettings.h"
#include "LogToConsole.h"
#include "MediaItemsCountTracker.h"
#include "MediaItemsModel.h"
#include "SearchLineEdit.h"
#include "SortFieldPicklist.h"
#include "StarRatingWidget.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int BarHeight = 28;
constexpr int SpacerWidth = 8;

// Pairs a resting picture with the one Qt draws in Active mode, for instance while the pointer is
// over an auto-raise button.
QIcon twoModeIcon(const QString& normal, const QString& active)
{
    QIcon icon;
    icon.addFile(normal, QSize(), QIcon::Normal);
    icon.addFile(active, QSize(), QIcon::Active);
    return icon;
}

// The settings carry plain ints while the pickers use their own enums. The cast is unchecked, so a
// number without an enumerator passes through unchanged.
template <typename Enum> QSet<Enum> asEnums(const QSet<int>& values)
{
    QSet<Enum> out;
    for (int v : values)
        out.insert(Enum(v));
    return out;
}

// The way back from a picker to the settings. Together with asEnums() it is lossless for values
// that fit the enum: {0, 2} becomes two enum values and then {0, 2} again.
template <typename Enum> QSet<int> asInts(const QSet<Enum>& values)
{
    QSet<int> out;
    for (Enum v : values)
        out.insert(int(v));
    return out;
}

QToolButton* squareButton(const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFixedSize(24, 24);
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// Builds the row from left to right in the order of the addWidget() calls. The gaps between the
// sort controls are plain layout spacing, while those between the filters are widgets kept in
// members, so that each can be hidden along with its control. No value is set from a model here.
FilterSortBar::FilterSortBar(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FilterSortBar"));
    resize(486, BarHeight);
    // Equal minimum and maximum pin the height, both here and on the holder, so a taller child
    // cannot stretch the bar.
    setMinimumHeight(BarHeight);
    setMaximumHeight(BarHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_holder = new QWidget(this);
    m_holder->setObjectName(QStringLiteral("holder"));
    m_holder->setMinimumHeight(BarHeight);
    m_holder->setMaximumHeight(BarHeight);
    outer->addWidget(m_holder);
    auto* row = new QHBoxLayout(m_holder);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(8, 0, 8, 0);

    m_action = squareButton(QStringLiteral("actionButton"), m_holder);
    // InstantPopup opens the menu on press, without a click signal. The menu is still empty at
    // that point; its aboutToShow handler fills it.
    m_action->setPopupMode(QToolButton::InstantPopup);
    m_action->setProperty("MenuIndicator", false);
    m_action->setIcon(twoModeIcon(QStringLiteral("res:gear_normal.png"), QStringLiteral("res:gear_active.png")));
    m_action->setToolTip(tr("Manage filter/sort presets and customize the filter/sort toolbar "));
    m_actionMenu = new QMenu(this);
    m_actionMenu->setToolTipsVisible(true);
    m_action->setMenu(m_actionMenu);
    connect(m_actionMenu, &QMenu::aboutToShow, this, &FilterSortBar::onActionMenuAboutToShow);
    connect(m_actionMenu, &QMenu::aboutToHide, this, &FilterSortBar::onActionMenuAboutToHide);
    row->addWidget(m_action);

    m_sortSpacer = addDivider(QStringLiteral("sort"));
    row->addWidget(m_sortSpacer);
    row->addSpacing(SpacerWidth);
    m_sortLabel = new QLabel(tr("Sort:"), m_holder);
    m_sortLabel->setObjectName(QStringLiteral("sortLabel"));
    row->addWidget(m_sortLabel);
    row->addSpacing(SpacerWidth);
    m_sortPicklist = new SortFieldPicklist(m_holder);
    m_sortPicklist->setObjectName(QStringLiteral("sortPicklist"));
    m_sortPicklist->setToolTip(tr("Select the metadata field to sort by"));
    row->addWidget(m_sortPicklist);
    row->addSpacing(SpacerWidth);
    m_sortDirection = squareButton(QStringLiteral("sortDirectionButton"), m_holder);
    m_sortDirection->setCheckable(true);
    // The On pictures belong to the checked button, which stands for descending order, and the Off
    // pictures to ascending order.
    QIcon direction;
    direction.addFile(QStringLiteral("res:sort_normal.png"), QSize(), QIcon::Normal, QIcon::Off);
    direction.addFile(QStringLiteral("res:sort_active.png"), QSize(), QIcon::Active, QIcon::Off);
    direction.addFile(QStringLiteral("res:sort_reverse_normal.png"), QSize(), QIcon::Normal, QIcon::On);
    direction.addFile(QStringLiteral("res:sort_reverse_active.png"), QSize(), QIcon::Active, QIcon::On);
    m_sortDirection->setIcon(direction);
    m_sortDirection->setToolTip(tr("Reverse the sort order"));
    row->addWidget(m_sortDirection);

    m_filterSpacer = addDivider(QStringLiteral("filter"));
    row->addWidget(m_filterSpacer);
    m_filterLabel = new QLabel(tr("Filter:"), m_holder);
    m_filterLabel->setObjectName(QStringLiteral("filterLabel"));
    row->addWidget(m_filterLabel);
    m_filterLabelSpacer = addSpacer(QStringLiteral("filterLabelSpacer"));
    row->addWidget(m_filterLabelSpacer);
    m_flags = new FlagMultiSelect(m_holder);
    m_flags->setObjectName(QStringLiteral("flagMultiSelect"));
    m_flags->setToolTip(tr("Select which flags to filter for"));
    row->addWidget(m_flags);
    m_flagSpacer = addSpacer(QStringLiteral("flagSpacer"));
    row->addWidget(m_flagSpacer);
    m_comparison = new RatingComparisonButton(m_holder);
    m_comparison->setObjectName(QStringLiteral("ratingComparisonButton"));
    m_comparison->setFixedWidth(12);
    m_comparison->setPopupMode(QToolButton::InstantPopup);
    m_comparison->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_comparison->setProperty("MenuIndicator", false);
    m_comparison->setToolTip(
        tr("Choose whether images must be rated equal to, at least, or at most the selected rating"));
    row->addWidget(m_comparison);
    m_stars = new StarRatingWidget(m_holder);
    m_stars->setObjectName(QStringLiteral("starWidget"));
    m_stars->setToolTip(tr("Select a rating to compare against"));
    row->addWidget(m_stars);
    m_starSpacer = addSpacer(QStringLiteral("starSpacer"));
    row->addWidget(m_starSpacer);
    m_colorLabels = new ColorLabelMultiSelect(m_holder);
    m_colorLabels->setObjectName(QStringLiteral("colorLabelMultiSelect"));
    m_colorLabels->setToolTip(tr("Select which color labels to filter for"));
    row->addWidget(m_colorLabels);
    m_colorLabelSpacer = addSpacer(QStringLiteral("colorLabelSpacer"));
    row->addWidget(m_colorLabelSpacer);
    m_keywords = squareButton(QStringLiteral("keywordsToolButton"), m_holder);
    m_keywords->setIcon(QIcon(QStringLiteral(":/res/key.png")));
    // ToggleOn tells whether any keyword is being filtered for; it is kept up to date from the
    // settings once a model is set.
    m_keywords->setProperty("ToggleButton", true);
    m_keywords->setProperty("ToggleOn", false);
    m_keywords->setToolTip(tr("Select which keywords to filter for"));
    connect(m_keywords, &QToolButton::clicked, this, &FilterSortBar::onKeywordsClicked);
    row->addWidget(m_keywords);
    m_keywordsSpacer = addSpacer(QStringLiteral("keywordsSpacer"));
    row->addWidget(m_keywordsSpacer);
    m_search = new SearchLineEdit(m_holder);
    m_search->setObjectName(QStringLiteral("searchText"));
    // The search field takes the spare width of the row, but stays between 150 and 300 pixels.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    m_search->setSizePolicy(policy);
    m_search->setMinimumWidth(150);
    m_search->setMaximumWidth(300);
    m_search->setToolTip(tr("Search for the given text in any metadata field"));
    m_search->setPlaceholderText(tr("Filter by metadata"));
    row->addWidget(m_search, 1);
    row->addStretch(0);
    m_countSpacer = addDivider(QStringLiteral("selectionCount"));
    row->addWidget(m_countSpacer);
    m_countLabel = new QLabel(m_holder);
    m_countLabel->setObjectName(QStringLiteral("selectionCountLabel"));
    m_countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_countLabel);
}

// A fixed gap made as a widget, because layout spacing could not be hidden with the control beside
// it. The caller places it in the row.
QWidget* FilterSortBar::addSpacer(const QString& name)
{
    auto* spacer = new QWidget(m_holder);
    spacer->setObjectName(name);
    spacer->setMinimumWidth(SpacerWidth);
    spacer->setMaximumWidth(SpacerWidth);
    return spacer;
}

// Returns the outer widget, so hiding it removes the line and its margins together: 8 + 2 + 8 = 18
// pixels. The name is a prefix: "sort" yields "sortSpacer" and "sortDivider". As with addSpacer(),
// the caller adds it to the row.
QWidget* FilterSortBar::addDivider(const QString& name)
{
    auto* spacer = new QWidget(m_holder);
    spacer->setObjectName(name + QStringLiteral("Spacer"));
    auto* layout = new QHBoxLayout(spacer);
    layout->setSpacing(0);
    layout->setContentsMargins(8, 0, 8, 0);
    auto* divider = new QFrame(spacer);
    divider->setObjectName(name + QStringLiteral("Divider"));
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setFixedWidth(2);
    divider->setProperty("BarDivider", true);
    layout->addWidget(divider);
    return spacer;
}

// Points the bar at another model, or at none. For each setting the current value is copied to the
// control first, since the change signals tell only of later changes. Without a model or settings
// the method stops after disconnecting, and the controls keep what they last showed.
void FilterSortBar::setMediaItemsModel(MediaItemsModel* model)
{
    // The old links have to go first. If they stayed, one click would write to the settings of
    // both models, and setting the same model twice would double each link.
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_model = model;
    FilterSortSettings* settings = model ? model->filterSortSettings() : nullptr;
    if (!settings)
        return;
    // The tracker is optional; without one the label keeps its text.
    if (MediaItemsCountTracker* counts = model->countTracker()) {
        onCountChanged(counts->numSelected(), counts->numFiltered(), counts->numTotal(), counts->activeFilter());
        m_connections << connect(counts, &MediaItemsCountTracker::countChanged, this, &FilterSortBar::onCountChanged);
    }
    // Reads the settings through m_model, which is why that member is assigned further up.
    updateControlVisibility();
    // One slot can serve all six signals because it rereads every flag instead of relying on the
    // signal's argument.
    for (auto signal : { &FilterSortSettings::showFlagChanged, &FilterSortSettings::showRatingChanged,
                         &FilterSortSettings::showColorLabelChanged, &FilterSortSettings::showKeywordsChanged,
                         &FilterSortSettings::showSearchTextChanged, &FilterSortSettings::showCounterChanged })
        m_connections << connect(settings, signal, this, &FilterSortBar::updateControlVisibility);
    // A flag set from code (a workspace, the preferences) only toggles its action.
    for (QAction* action : { settings->flagAction(), settings->ratingAction(), settings->colorLabelAction(),
                             settings->keywordsAction(), settings->searchTextAction(), settings->counterAction() })
        if (action)
            m_connections << connect(action, &QAction::toggled, this, &FilterSortBar::updateControlVisibility);
    // Set from the settings, then each way: the controls' user signals fire
    // only on the user's own clicks, so the two directions never loop.
    m_sortPicklist->setSortField(settings->sortField());
    m_connections << connect(settings, &FilterSortSettings::sortFieldChanged, m_sortPicklist,
                             &SortFieldPicklist::setSortField)
                  << connect(m_sortPicklist, &SortFieldPicklist::sortFieldClicked, settings,
                             &FilterSortSettings::setSortField);
    m_sortPicklist->setGroupBy(settings->groupBy());
    m_connections << connect(settings, &FilterSortSettings::groupByChanged, m_sortPicklist,
                             &SortFieldPicklist::setGroupBy)
                  << connect(m_sortPicklist, &SortFieldPicklist::groupByClicked, settings,
                             &FilterSortSettings::setGroupBy);
    onSortOrderChanged(settings->sortOrder());
    // clicked() carries the button's new checked state, which setSortOrder() takes as "reversed".
    // Unlike toggled(), it does not fire on setChecked(), so the update from the settings does not
    // come back as a click.
    m_connections << connect(settings, &FilterSortSettings::sortOrderChanged, this, &FilterSortBar::onSortOrderChanged)
                  << connect(m_sortDirection, &QToolButton::clicked, this, &FilterSortBar::setSortOrder);
    // Flags and color labels cross between int sets and enum sets in both directions, hence the
    // lambdas here in place of direct slot connections.
    m_flags->setSelection(asEnums<FlagPicker::FlagState>(settings->flagFilter()));
    m_connections << connect(settings, &FilterSortSettings::flagFilterChanged, m_flags,
                             [this](const QSet<int>& flags) { m_flags->setSelection(asEnums<FlagPicker::FlagState>(flags)); })
                  << connect(m_flags, &FlagMultiSelect::clicked, settings,
                             [settings](const QSet<FlagPicker::FlagState>& flags) { settings->setFlagFilter(asInts(flags)); });
    m_comparison->setComparison(RatingComparisonButton::Comparison(settings->ratingComparison()));
    m_connections << connect(settings, &FilterSortSettings::ratingComparisonChanged, m_comparison,
                             [this](int comparison) {
                                 m_comparison->setComparison(RatingComparisonButton::Comparison(comparison));
                             })
                  << connect(m_comparison, &RatingComparisonButton::clicked, settings,
                             [settings](RatingComparisonButton::Comparison c) { settings->setRatingComparison(int(c)); });
    m_stars->setStarRating(settings->rating());
    m_connections << connect(settings, &FilterSortSettings::ratingChanged, m_stars, &StarRatingWidget::setStarRating)
                  << connect(m_stars, &StarRatingWidget::clicked, settings, &FilterSortSettings::setRating);
    m_colorLabels->setSelection(asEnums<ColorLabelPicker::ColorLabel>(settings->colorLabelFilter()));
    m_connections << connect(settings, &FilterSortSettings::colorLabelFilterChanged, m_colorLabels,
                             [this](const QSet<int>& labels) {
                                 m_colorLabels->setSelection(asEnums<ColorLabelPicker::ColorLabel>(labels));
                             })
                  << connect(m_colorLabels, &ColorLabelMultiSelect::clicked, settings,
                             [settings](const QSet<ColorLabelPicker::ColorLabel>& labels) {
                                 settings->setColorLabelFilter(asInts(labels));
                             });
    m_keywords->setProperty("ToggleOn", !settings->keywords().isEmpty());
    m_connections << connect(settings, &FilterSortSettings::keywordsChanged, this, [this](const VirtualPathSet& keywords) {
        m_keywords->setProperty("ToggleOn", !keywords.isEmpty());
        // Qt does not match style sheet selectors again when a dynamic property changes.
        // Unpolishing and polishing makes the style look at the new ToggleOn value.
        m_keywords->style()->unpolish(m_keywords);
        m_keywords->style()->polish(m_keywords);
    });
    m_search->setText(settings->searchText());
    m_connections << connect(settings, &FilterSortSettings::searchTextChanged, m_search, [this](const QString& text) {
        // Typed text travels to the settings and returns through this signal. Setting the same
        // text again would move the cursor to the end while the user is still editing in the
        // middle.
        if (m_search->text() != text)
            m_search->setText(text);
    }) << connect(m_search, &SearchLineEdit::searchTextChanged, settings, &FilterSortSettings::setSearchText);
    // The visibility was already worked out above with the old value, so it is redone only if the
    // permission differs for this model.
    if (m_controlsEnabled != settings->thumbnailTaggingAllowed()) {
        m_controlsEnabled = settings->thumbnailTaggingAllowed();
        updateControlVisibility();
    }
}

// The number of matches appears only while a filter is active. With 2 selected, 10 filtered and 50
// in total the text is "2 Selected / 10 Matching / 50 Total"; without an active filter it is "2
// Selected / 50 Total".
void FilterSortBar::onCountChanged(int numSelected, int numFiltered, int numTotal, bool activeFilter)
{
    m_countLabel->setText(activeFilter ? tr("%1 Selected / %2 Matching / %3 Total")
                                             .arg(numSelected)
                                             .arg(numFiltered)
                                             .arg(numTotal)
                                       : tr("%1 Selected / %2 Total").arg(numSelected).arg(numTotal));
}

void FilterSortBar::onSortOrderChanged(Qt::SortOrder sortOrder)
{
    m_sortDirection->setChecked(sortOrder == Qt::DescendingOrder);
}

// Takes the button's checked state and changes only the settings; other views of the same settings
// follow through sortOrderChanged. Without a model the click has no effect beyond the button
// itself.
void FilterSortBar::setSortOrder(bool reversed)
{
    if (m_model && m_model->filterSortSettings())
        m_model->filterSortSettings()->setSortOrder(reversed ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Works out the visibility of the whole row afresh, so it can be called at any time and in any
// order. A control shows when the controls are enabled and its own flag is set, and its spacer
// follows the same condition so that no empty gap remains. Without settings everything is left as
// it is.
void FilterSortBar::updateControlVisibility()
{
    FilterSortSettings* settings = m_model ? m_model->filterSortSettings() : nullptr;
    if (!settings)
        return;
    const bool e = m_controlsEnabled;
    for (QWidget* widget : { static_cast<QWidget*>(m_action), m_sortSpacer, static_cast<QWidget*>(m_sortLabel),
                             static_cast<QWidget*>(m_sortPicklist), static_cast<QWidget*>(m_sortDirection) })
        widget->setVisible(e);
    m_flags->setVisible(e && settings->showFlag());
    m_flagSpacer->setVisible(e && settings->showFlag());
    m_comparison->setVisible(e && settings->showRating());
    m_stars->setVisible(e && settings->showRating());
    m_starSpacer->setVisible(e && settings->showRating());
    m_colorLabels->setVisible(e && settings->showColorLabel());
    m_colorLabelSpacer->setVisible(e && settings->showColorLabel());
    m_keywords->setVisible(e && settings->showKeywords());
    m_keywordsSpacer->setVisible(e && settings->showKeywords());
    m_search->setVisible(e && settings->showSearchText());
    // The heading "Filter:" and its divider need at least one visible filter to introduce. The
    // counter is not a filter and does not count here.
    const bool anyFilter = settings->showFlag() || settings->showRating() || settings->showColorLabel()
                           || settings->showKeywords() || settings->showSearchText();
    for (QWidget* widget : { m_filterSpacer, static_cast<QWidget*>(m_filterLabel), m_filterLabelSpacer })
        widget->setVisible(e && anyFilter);
    // The counter ignores m_controlsEnabled: with the controls disabled and showCounter() true,
    // the count and its divider are all that this method leaves visible.
    m_countSpacer->setVisible(settings->showCounter());
    m_countLabel->setVisible(settings->showCounter());
}

void FilterSortBar::focusKeywords()
{
    if (m_popoverOpen)
        return;
    // The request goes out before the popover opens, because the popover is placed by the button's
    // screen position. A container that scrolled afterwards would leave it in the wrong place.
    emit ensureWidgetVisible(m_keywords, 150, 20);
    onKeywordsClicked();
}

void FilterSortBar::focusFilter()
{
    // The dock is asked to open first, as a hidden field cannot take the keyboard focus. Selecting
    // the old text lets the first key typed replace it.
    emit dockOpen();
    m_search->selectAll();
    m_search->setFocus(Qt::OtherFocusReason);
    emit ensureWidgetVisible(m_search, 20, 20);
}

// Until a manager is set, a click on the keywords button does nothing.
void FilterSortBar::setKeywordManager(KeywordManager* keywords)
{
    m_keywordManager = keywords;
}

// The menu entry is created on the first call with a manager and kept from then on. Later calls
// only exchange the manager, which the entry looks up when triggered; after a null one it stays in
// the menu and does nothing.
void FilterSortBar::setPreferencesManager(PreferencesManager* preferences)
{
    m_preferences = preferences;
    if (!preferences || m_workspaces)
        return;
    m_workspaces = new QAction(tr("Customize Workspaces..."), this);
    connect(m_workspaces, &QAction::triggered, this, [this] {
        if (m_preferences)
            m_preferences->showPreferences(QStringLiteral("Workspaces"));
    });
}

// Runs the keyword popover at the button and returns after it has closed. Nothing happens without
// a keyword manager or settings, or while m_popoverOpen is set, which also covers the half second
// after closing. The popover edits no filter itself: it sends requests, which the lambdas below
// turn into new settings.
void FilterSortBar::onKeywordsClicked()
{
    FilterSortSettings* settings = m_model ? m_model->filterSortSettings() : nullptr;
    if (!m_keywordManager || !settings || m_popoverOpen)
        return;
    m_popoverOpen = true;
    // The bar may go while the popover runs (with the window): both are held weakly.
    QPointer<FilterSortBar> self = this;
    QPointer<KeywordsPopover> popover = new KeywordsPopover(tr("Filter by Keyword"), m_keywordManager, this);
    popover->setKeywords(settings->keywords());
    QPointer<KeywordManager> keywords = m_keywordManager;
    QPointer<FilterSortSettings> filters = settings;
    // Captures weak pointers, since the settings or the manager may be destroyed while the popover
    // is still open.
    connect(popover, &KeywordsPopover::addKeywordsRequested, this, [keywords, filters](const QSet<VirtualPath>& asked) {
        if (!filters)
            return;
        VirtualPathSet unknown;
        for (const VirtualPath& keyword : asked)
            if (keywords && !keywords->containsKeyword(keyword))
                unknown.insert(keyword);
        // New keywords join the library before they join the filter.
        if (keywords && !unknown.isEmpty())
            keywords->createKeywords(unknown);
        // A union, so keywords already in the filter are not doubled: {A} with {A, B} asked for
        // gives {A, B}. If the library knows A but not B, only B is created.
        filters->setKeywords(filters->keywords() | asked);
    });
    // Takes the keywords out of the filter only; the library keeps them.
    connect(popover, &KeywordsPopover::removeKeywordsRequested, this, [filters](const QSet<VirtualPath>& asked) {
        if (filters)
            filters->setKeywords(filters->keywords() - asked);
    });
    // Closes the circle: a request changes the settings, and their signal brings the popover's
    // list up to date. Changes made elsewhere meanwhile reach it the same way.
    connect(settings, &FilterSortSettings::keywordsChanged, popover, &KeywordsPopover::setKeywords);
    popover->exec(QRect(m_keywords->mapToGlobal(QPoint(0, 0)), m_keywords->size()), 0, 0);
    // The popover is a child of the bar. If the bar was destroyed meanwhile, the popover went with
    // it, the weak pointer is null and the delete does nothing. Members may be touched only after
    // the check of self that follows.
    delete popover.data();
    if (!self)
        return;
    // A click that closed the popover must not open it again at once.
    QTimer::singleShot(500, Qt::PreciseTimer, this, [this] { m_popoverOpen = false; });
}

// Fills the gear menu on demand, so that it matches the presets of the current model. With the
// controls disabled or no settings it adds nothing. The workspaces entry comes last, behind a
// separator, and only after setPreferencesManager() has created it.
void FilterSortBar::onActionMenuAboutToShow()
{
    FilterSortSettings* settings = m_model ? m_model->filterSortSettings() : nullptr;
    if (!m_controlsEnabled || !settings)
        return;
    if (FilterSortPresetManager* presets = settings->presetManager())
        presets->addActionsTo(*m_actionMenu);
    else
        LogToConsole(QStringLiteral("FilterSortBar: no filter and sort presets"));
    if (m_workspaces) {
        m_actionMenu->addSeparator();
        m_actionMenu->addAction(m_workspaces);
    }
}

void FilterSortBar::onActionMenuAboutToHide()
{
    // Empties the menu for the next filling. The workspaces action survives this because the bar
    // is its parent; clear() deletes only actions that the menu itself owns.
    m_actionMenu->clear();
}

// Offers the gear button's menu at the pointer on a right click. If it has no entries, as when the
// controls are disabled, nothing pops up.
void FilterSortBar::contextMenuEvent(QContextMenuEvent* event)
{
    onActionMenuAboutToShow();
    if (!m_actionMenu->isEmpty())
        m_actionMenu->exec(event->globalPos());
    onActionMenuAboutToHide();
}
