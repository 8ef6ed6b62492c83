/*
 * Holds the live sort and filter choices of a browser, along with the actions that show or hide
 * its controls and the states of three thumbnail views. The constructor creates the actions,
 * restores the saved values and only then loads the presets; the destructor writes the values
 * back. Setters for sort and filter values ignore an unchanged value and otherwise store it before
 * emitting their signal. The path filter lives only in memory, and the questions about the
 * selected collection or keyword are answered from it.
 */
#include "FilterSortSettings.h"

#include "Analytics.h"
#include "FilterSortPresetManager.h"
#include "LogToConsole.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "ThumbnailControlState.h"
#include "VirtualPaths.h"

#include <QAction>
#include <QApplication>

namespace {

const char kGroup[] = "FilterSortSettings";

// Drops unusable parts one by one and keeps the rest: with the range 0 to 2, "0,2,7,x" gives 0 and
// 2. Empty text splits into a single empty part, which is not a number, so the result is an empty
// set.
QSet<int> readIntSet(const QString& text, int lowest, int highest)
{
    QSet<int> result;
    for (const QString& part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        if (ok && value >= lowest && value <= highest)
            result.insert(value);
    }
    return result;
}

// The order of the numbers follows the set and can vary; readIntSet does not depend on it.
QString intSetText(const QSet<int>& values)
{
    QStringList parts;
    for (int value : values)
        parts << QString::number(value);
    return parts.join(QLatin1Char(','));
}

} // namespace

FilterSortSettings::FilterSortSettings(QObject* parent)
    : QObject(parent)
    , m_editBarState(new ThumbnailControlState(QStringLiteral("EditBar"), false, this))
    , m_centerGridState(new ThumbnailControlState(QStringLiteral("CenterGrid"), true, this))
    , m_filmstripState(new ThumbnailControlState(QStringLiteral("Filmstrip"), true, this))
    , m_flagAction(makeAction(tr("Flag")))
    , m_ratingAction(makeAction(tr("Rating")))
    , m_colorLabelAction(makeAction(tr("Color")))
    , m_keywordsAction(makeAction(tr("Keywords")))
    , m_searchTextAction(makeAction(tr("Search")))
    , m_counterAction(makeAction(tr("Counter")))
{
    // Queued connections can carry these argument types only once they are registered by name.
    VirtualPaths::registerMetaTypes();
    qRegisterMetaType<QSet<int>>("QSet<int>");
    qRegisterMetaType<VirtualPathSet>("VirtualPathSet");
    // The object name is also the settings group in read and write, so it must be set before read.
    // Renaming the object later would make write store under another group.
    setObjectName(QString::fromLatin1(kGroup));
    m_sortFields = { 260, 280, 278, 279, 261, 268, 269, 286, 270, 281, 267, 283, 285, 284, 272, 288 };
    m_groupBys = { 0, 1, 2 };
    // QAction emits triggered when the user chooses the action, not on setChecked, so restoring
    // the check states in read announces nothing.
    connect(m_flagAction, &QAction::triggered, this, &FilterSortSettings::showFlagChanged);
    connect(m_ratingAction, &QAction::triggered, this, &FilterSortSettings::showRatingChanged);
    connect(m_colorLabelAction, &QAction::triggered, this, &FilterSortSettings::showColorLabelChanged);
    connect(m_keywordsAction, &QAction::triggered, this, &FilterSortSettings::showKeywordsChanged);
    connect(m_searchTextAction, &QAction::triggered, this, &FilterSortSettings::showSearchTextChanged);
    connect(m_counterAction, &QAction::triggered, this, &FilterSortSettings::showCounterChanged);
    read();
    // Needs the members above in place, because presets being read ask this object which values it
    // accepts, and because the manager copies to and from it.
    m_presetManager = new FilterSortPresetManager(this, this);
    m_presetManager->loadFromProductFolders();
    // Comes after the manager exists, since the manager becomes the parent of the new action and
    // the receiver of its signal.
    registerResetAction();
}

void FilterSortSettings::registerResetAction()
{
    // Every browser model has its settings; a key reaches the action of the
    // window it is shown in. A process without windows has no keys to give
    // it (its shortcut map would not exist).
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QAction* reset = ShortcutManager::instance()->addWindowAction(
        QStringLiteral("resetFilterSort"), tr("Reset Filter/Sort"), { QKeySequence(Qt::CTRL | Qt::Key_O) },
        new QAction(tr("Reset Filter/Sort"), m_presetManager));
    if (!reset)
        return;
    ShortcutManager::instance()->setDefaultCategory(QStringLiteral("resetFilterSort"), { tr("Organizing") });
    // The receiver is this object's own manager, so the action resets only the browser these
    // settings belong to.
    connect(reset, &QAction::triggered, m_presetManager, &FilterSortPresetManager::applyDefaults);
}

FilterSortSettings::~FilterSortSettings()
{
    // The actions are child objects and are deleted later, in the QObject destructor, so write can
    // still read their check states here.
    write();
}

QAction* FilterSortSettings::makeAction(const QString& text)
{
    auto* action = new QAction(text, this);
    action->setCheckable(true);
    action->setChecked(true);
    return action;
}

void FilterSortSettings::read()
{
    // Assigns the members directly rather than through the setters, so restoring sends no sort or
    // filter signals and no analytics events.
    SharedSettings settings;
    settings.beginGroup(objectName());
    m_flagAction->setChecked(settings.value(QStringLiteral("showFlag"), true).toBool());
    m_ratingAction->setChecked(settings.value(QStringLiteral("showRating"), true).toBool());
    m_colorLabelAction->setChecked(settings.value(QStringLiteral("showColorLabel"), true).toBool());
    m_keywordsAction->setChecked(settings.value(QStringLiteral("showKeywords"), true).toBool());
    m_searchTextAction->setChecked(settings.value(QStringLiteral("showSearchText"), true).toBool());
    m_counterAction->setChecked(settings.value(QStringLiteral("showCounter"), true).toBool());
    // The current member serves as the fallback for a missing key, and a stored number that is not
    // allowed is skipped. Either way the initial value stays.
    const int sortField = settings.value(QStringLiteral("sortField"), m_sortField).toInt();
    if (isAllowedSortField(sortField))
        m_sortField = sortField;
    const int groupBy = settings.value(QStringLiteral("groupBy"), m_groupBy).toInt();
    if (isAllowedGroupBy(groupBy))
        m_groupBy = groupBy;
    m_sortOrder = settings.value(QStringLiteral("sortOrderIsAscending"), m_sortOrder == Qt::AscendingOrder).toBool()
        ? Qt::AscendingOrder
        : Qt::DescendingOrder;
    // Numbers outside the range are dropped singly, unlike in a preset, where one unknown member
    // empties the whole set.
    m_flagFilter = readIntSet(settings.value(QStringLiteral("flagFilter")).toString(), 0, 2);
    const int comparison = settings.value(QStringLiteral("ratingComparison"), m_ratingComparison).toInt();
    if (isAllowedRatingComparison(comparison))
        m_ratingComparison = comparison;
    const int rating = settings.value(QStringLiteral("rating"), m_rating).toInt();
    if (rating >= 0 && rating <= 5)
        m_rating = rating;
    m_colorLabelFilter = readIntSet(settings.value(QStringLiteral("colorLabelFilter")).toString(), 0, 5);
    m_recursive = settings.value(QStringLiteral("recursive"), m_recursive).toBool();
    for (const QString& text : settings.value(QStringLiteral("keywords")).toStringList())
        m_keywords.insert(keywordFromText(text));
    m_searchText = settings.value(QStringLiteral("searchText"), m_searchText).toString();
    settings.endGroup();
}

void FilterSortSettings::write() const
{
    // The path filter and the flags for allowed metadata, allowed tagging and enabled controls are
    // not stored here, so a new object starts with their initial values.
    SharedSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("showFlag"), showFlag());
    settings.setValue(QStringLiteral("showRating"), showRating());
    settings.setValue(QStringLiteral("showColorLabel"), showColorLabel());
    settings.setValue(QStringLiteral("showKeywords"), showKeywords());
    settings.setValue(QStringLiteral("showSearchText"), showSearchText());
    settings.setValue(QStringLiteral("showCounter"), showCounter());
    settings.setValue(QStringLiteral("sortField"), m_sortField);
    settings.setValue(QStringLiteral("groupBy"), m_groupBy);
    settings.setValue(QStringLiteral("sortOrderIsAscending"), m_sortOrder == Qt::AscendingOrder);
    settings.setValue(QStringLiteral("flagFilter"), intSetText(m_flagFilter));
    settings.setValue(QStringLiteral("ratingComparison"), m_ratingComparison);
    settings.setValue(QStringLiteral("rating"), m_rating);
    settings.setValue(QStringLiteral("colorLabelFilter"), intSetText(m_colorLabelFilter));
    settings.setValue(QStringLiteral("recursive"), m_recursive);
    QStringList keywords;
    for (const VirtualPath& keyword : m_keywords)
        keywords << keywordText(keyword);
    settings.setValue(QStringLiteral("keywords"), keywords);
    settings.setValue(QStringLiteral("searchText"), m_searchText);
    settings.endGroup();
}

// Joins the levels with " > ". A '>' inside a level is first replaced, so it cannot pass for a
// separator: the levels Places and A>B become "Places > A&#x3eB". The stored keywords depend on
// this form, so change it only together with keywordFromText.
QString FilterSortSettings::keywordText(const VirtualPath& keyword)
{
    QStringList fragments;
    for (const QString& fragment : keyword.fragments())
        fragments << QString(fragment).replace(QLatin1Char('>'), QStringLiteral("&#x3e"));
    return fragments.join(QStringLiteral(" > "));
}

VirtualPath FilterSortSettings::keywordFromText(const QString& text)
{
    // Splitting comes before the '>' is put back. The other way round, a level named "A > B",
    // stored as "A &#x3e B", would come back as two levels.
    QStringList fragments;
    for (const QString& fragment : text.split(QStringLiteral(" > ")))
        fragments << QString(fragment).replace(QStringLiteral("&#x3e"), QStringLiteral(">"));
    return VirtualPath(VirtualPath::KeywordScheme, fragments);
}

void FilterSortSettings::track(const char* name)
{
    // Without an analytics object the event is dropped, so the setters can call this
    // unconditionally.
    if (Analytics* analytics = Analytics::instance())
        analytics->trackEvent(QStringLiteral("Filter/Sort"), QString::fromLatin1(name));
}

// The check state of each action is the only place its choice is kept, so a menu showing the
// action and the value returned here cannot disagree.
bool FilterSortSettings::showFlag() const { return m_flagAction->isChecked(); }
bool FilterSortSettings::showRating() const { return m_ratingAction->isChecked(); }
bool FilterSortSettings::showColorLabel() const { return m_colorLabelAction->isChecked(); }
bool FilterSortSettings::showKeywords() const { return m_keywordsAction->isChecked(); }
bool FilterSortSettings::showSearchText() const { return m_searchTextAction->isChecked(); }
bool FilterSortSettings::showCounter() const { return m_counterAction->isChecked(); }
void FilterSortSettings::setShowFlag(bool show) { m_flagAction->setChecked(show); }
void FilterSortSettings::setShowRating(bool show) { m_ratingAction->setChecked(show); }
void FilterSortSettings::setShowColorLabel(bool show) { m_colorLabelAction->setChecked(show); }
void FilterSortSettings::setShowKeywords(bool show) { m_keywordsAction->setChecked(show); }
void FilterSortSettings::setShowSearchText(bool show) { m_searchTextAction->setChecked(show); }
void FilterSortSettings::setShowCounter(bool show) { m_counterAction->setChecked(show); }

// The role is stored as given. Callers check it with isAllowedSortField beforehand, as read and a
// preset's validate do.
void FilterSortSettings::setSortField(int role)
{
    if (role == m_sortField)
        return;
    track("Sort Field Changed");
    // Stored before the signal, so a slot that asks for the sort field gets the new one, and a
    // slot that sets the same role again ends at the comparison above instead of looping. The
    // other setters keep this order too.
    m_sortField = role;
    emit sortFieldChanged(role);
}

void FilterSortSettings::setGroupBy(int groupBy)
{
    if (groupBy == m_groupBy)
        return;
    track("Group By Changed");
    m_groupBy = groupBy;
    emit groupByChanged(groupBy);
}

void FilterSortSettings::setSortOrder(Qt::SortOrder order)
{
    if (order == m_sortOrder)
        return;
    track("Sort Order Changed");
    m_sortOrder = order;
    emit sortOrderChanged(order);
}

void FilterSortSettings::setFlagFilter(const QSet<int>& states)
{
    // Sets compare by content, so the order in which the states were added makes no difference.
    if (states == m_flagFilter)
        return;
    track("Flag Filter Changed");
    m_flagFilter = states;
    emit flagFilterChanged(states);
}

void FilterSortSettings::setRatingComparison(int comparison)
{
    if (comparison == m_ratingComparison)
        return;
    track("Rating Comparison Changed");
    m_ratingComparison = comparison;
    emit ratingComparisonChanged(comparison);
}

void FilterSortSettings::setRating(int rating)
{
    if (rating == m_rating)
        return;
    track("Rating Filter Changed");
    m_rating = rating;
    emit ratingChanged(rating);
}

void FilterSortSettings::setColorLabelFilter(const QSet<int>& labels)
{
    if (labels == m_colorLabelFilter)
        return;
    track("Label Filter Changed");
    m_colorLabelFilter = labels;
    emit colorLabelFilterChanged(labels);
}

void FilterSortSettings::setPathsFilter(const VirtualPathSet& paths)
{
    if (paths == m_pathsFilter)
        return;
    // The selected path and the tests built on it are worked out from this set at each call, so
    // nothing else has to be updated here.
    m_pathsFilter = paths;
    emit pathsFilterChanged(paths);
}

void FilterSortSettings::setRecursive(bool recursive)
{
    if (recursive == m_recursive)
        return;
    m_recursive = recursive;
    emit recursiveChanged(recursive);
}

void FilterSortSettings::setKeywords(const VirtualPathSet& keywords)
{
    if (keywords == m_keywords)
        return;
    track("Keywords Filter Changed");
    m_keywords = keywords;
    emit keywordsChanged(keywords);
}

void FilterSortSettings::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    // Only the name of the event is passed on, not the text searched for.
    track("Metadata Filter Changed");
    m_searchText = text;
    emit searchTextChanged(text);
}

void FilterSortSettings::setThumbnailMetadataAllowed(bool allowed)
{
    if (allowed == m_thumbnailMetadataAllowed)
        return;
    m_thumbnailMetadataAllowed = allowed;
    // The three states are told directly; this change has no signal of its own.
    for (ThumbnailControlState* state : { m_editBarState, m_centerGridState, m_filmstripState })
        state->setMetadataEnabled(allowed);
}

void FilterSortSettings::setThumbnailTaggingAllowed(bool allowed)
{
    if (allowed == m_thumbnailTaggingAllowed)
        return;
    m_thumbnailTaggingAllowed = allowed;
    // The counter action is not in this list and stays usable without tagging. Disabling an action
    // leaves its check mark alone, so the user's choices are back when tagging is allowed again.
    for (QAction* action : { m_flagAction, m_ratingAction, m_colorLabelAction, m_keywordsAction, m_searchTextAction })
        action->setEnabled(allowed);
    for (ThumbnailControlState* state : { m_editBarState, m_centerGridState, m_filmstripState })
        state->setTaggingControlsEnabled(allowed);
    // Sent last, so listeners find the actions and the three states already switched.
    emit thumbnailTaggingAllowedChanged(allowed);
}

void FilterSortSettings::setControlsEnabled(bool enabled)
{
    if (enabled == m_controlsEnabled)
        return;
    m_controlsEnabled = enabled;
    for (ThumbnailControlState* state : { m_editBarState, m_centerGridState, m_filmstripState })
        if (!state->actions().isEmpty())
            state->actions().first()->setEnabled(enabled);
}

ThumbnailControlState* FilterSortSettings::thumbnailControlState(const QString& name) const
{
    // Compares with the names given in the constructor, such as "Filmstrip", with case counting.
    // An unknown name gives null, which the caller has to expect.
    for (ThumbnailControlState* state : { m_editBarState, m_centerGridState, m_filmstripState })
        if (state->name() == name)
            return state;
    return nullptr;
}

void FilterSortSettings::resetThumbnailControls()
{
    // The edit bar is left out and keeps its visibility.
    m_centerGridState->restoreDefaultVisibility();
    m_filmstripState->restoreDefaultVisibility();
}

VirtualPath FilterSortSettings::selectedPath() const
{
    // With several paths in the set only the first in iteration order counts; an empty set gives a
    // default path.
    return m_pathsFilter.isEmpty() ? VirtualPath() : *m_pathsFilter.constBegin();
}

bool FilterSortSettings::isCollectionFilter() const
{
    // Testing for an empty set first keeps the scheme of a default path from being taken for a
    // real selection.
    return !m_pathsFilter.isEmpty() && selectedPath().schemeType() == VirtualPath::CollectionScheme;
}

bool FilterSortSettings::isKeywordFilter() const
{
    return !m_pathsFilter.isEmpty() && selectedPath().schemeType() == VirtualPath::KeywordScheme;
}

bool FilterSortSettings::isSmartCollectionFilter() const
{
    // This looks at the path being dynamic and not at its scheme, so it does not exclude the two
    // tests above.
    return !m_pathsFilter.isEmpty() && selectedPath().isValid() && selectedPath().isDynamic();
}

VirtualPath FilterSortSettings::selectedCollectionOrKeyword() const
{
    return isCollectionFilter() || isKeywordFilter() ? selectedPath() : VirtualPath();
}

bool FilterSortSettings::isFilterActive() const
{
    // While tagging is not allowed the stored filters do not count, but they are kept and count
    // again once it is allowed.
    if (!m_thumbnailTaggingAllowed)
        return false;
    if (!m_flagFilter.isEmpty())
        return true;
    // Ratings run from 0 to 5. "At most 5" and "at least 0" let every rating through and so do not
    // count as a filter, while "at least 5" and "at most 0" do. Ratings 1 to 4 count with any
    // comparison.
    bool ratingActive = true;
    if (m_rating == 5)
        ratingActive = m_ratingComparison != ComparisonAtMost;
    else if (m_rating == 0)
        ratingActive = m_ratingComparison != ComparisonAtLeast;
    if (ratingActive)
        return true;
    // Sorting, grouping, the recursive flag and the path filter have no part in the answer.
    return !m_colorLabelFilter.isEmpty() || !m_keywords.isEmpty() || !m_searchText.isEmpty();
}

FilterSortPresetManager* FilterSortSettings::presetManager() const
{
    return m_presetManager;
}

void FilterSortSettings::resetToDefaults()
{
    // Works through the default preset, so without one nothing changes. Grouping, the recursive
    // flag and the path filter keep their values, since applying a preset does not touch them.
    m_presetManager->applyDefaults();
}
