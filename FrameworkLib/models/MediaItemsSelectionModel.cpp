/*
 * Holds the selection and current item of a browser model and acts on them: selecting by value,
 * tagging, item commands, undo and a restore of the last session's selection. Saved ids wait in
 * m_savedSelection; as rows arrive, restoreRows queues their ranges in m_restoreSteps and
 * applyRestoreSteps selects them on a later turn of the event loop. The slots on selectionChanged
 * and currentChanged tell the restore's own changes from others and end it at a foreign one.
 * Without a restore, scheduleDefaultCurrent picks the first item while nothing is chosen;
 * m_restoring decides between the two paths.
 */
#include "MediaItemsSelectionModel.h"

#include "Analytics.h"
#include "BrowserPropertyFilters.h"
#include "FilePathString.h"
#include "FilterHost.h"
#include "FilterSortSettings.h"
#include "MediaCollectionKey.h"
#include "MediaItemsModel.h"
#include "MediaItemsSelectionUndoable.h"
#include "NativeSettings.h"
#include "ShortcutManager.h"
#include "ShowInShell.h"

#include <QAction>
#include <QActionGroup>
#include <QSettings>
#include <QTimer>

namespace {

// Type of the placeholder that currentMediaItem returns when there is no current item. Its null
// id, not this type, is what onUndoableStateChanged tests.
constexpr int kInvalidItemType = 0xffff;
// How long the restore runs before a current item is provided.
constexpr int kRestoreFallbackMs = 1000;

const char* const kSelectByKey = "selectBy";
const char* const kSelectedKey = "selected";
const char* const kCurrentKey = "current";

QString filePathOf(const QModelIndex& index)
{
    return toFilePathText(index.data(MediaItemsModel::FilePathRole));
}

// Gives missing data and null strings one shared string value. Without it an item with no value
// for a role and one with a null string would compare as different in matchesList.
QVariant emptyIfNothing(const QVariant& value)
{
    if (!value.isValid() || (value.type() == QVariant::String && value.toString().isNull()))
        return QVariant(QString(QStringLiteral("")));
    return value;
}

} // namespace

MediaItemsSelectionModel::MediaItemsSelectionModel(QAbstractItemModel* model)
    : QItemSelectionModel(model, model)
    , m_model(qobject_cast<MediaItemsModel*>(model))
    , m_undoable(new MediaItemsSelectionUndoable(this))
{
    // Set before loadSettings, which uses the name as its settings group; saveSettings uses the
    // same one.
    setObjectName(QStringLiteral("MediaItemsSelectionModel"));
    createItemCommands();
    // Comes before createSelectByActions, which checks the action of the loaded unit, and before
    // onSelectionChanged is connected, since slots run in the order of connection and the
    // restore's check has to be first.
    loadSettings();

    if (m_model && m_model->filterSortSettings()) {
        for (int role : m_model->filterSortSettings()->sortFields()) {
            auto* action = new QAction(MediaItemsModel::roleDisplayName(role), this);
            connect(action, &QAction::triggered, this, [this, role] { selectMatching(role); });
            m_selectMatchingActions << action;
        }
    }
    createSelectByActions();

    // The base class connected its own slots to the model in its constructor, so these run after
    // them: at modelReset the old selection is already gone when onModelReset is called.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &MediaItemsSelectionModel::onModelAboutToBeReset);
    connect(model, &QAbstractItemModel::modelReset, this, &MediaItemsSelectionModel::onModelReset);
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
            &MediaItemsSelectionModel::onRowsAboutToBeInserted);
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, &MediaItemsSelectionModel::onRowsAboutToBeMoved);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &MediaItemsSelectionModel::onRowsAboutToBeRemoved);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &MediaItemsSelectionModel::onLayoutAboutToBeChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &MediaItemsSelectionModel::onRowsInserted);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &MediaItemsSelectionModel::onRowsRemoved);
    connect(model, &QAbstractItemModel::dataChanged, this, &MediaItemsSelectionModel::onDataChanged);
    connect(this, &QItemSelectionModel::currentChanged, this, &MediaItemsSelectionModel::onCurrentChanged);
    connect(this, &QItemSelectionModel::selectionChanged, this, &MediaItemsSelectionModel::onSelectionChanged);
    connect(m_undoable, &MediaItemsSelectionUndoable::undoableStateChanged, this,
            &MediaItemsSelectionModel::onUndoableStateChanged);
}

void MediaItemsSelectionModel::createItemCommands()
{
    ShortcutManager* shortcuts = ShortcutManager::instance();
    const QStringList category{ tr("Tools") };
    // Each window's model its own actions, over its own selection.
    auto add = [&](const QString& id, const QString& text, void (MediaItemsSelectionModel::*slot)()) {
        QAction* action = shortcuts->addWindowAction(id, text, QList<QKeySequence>(), new QAction(text, this));
        if (!action)
            return action;
        shortcuts->setDefaultCategory(id, category);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_showInShellAction =
        add(QStringLiteral("showInShell"), showInShellText(), &MediaItemsSelectionModel::showInShellSelected);
    m_renameAction = add(QStringLiteral("rename"), tr("Bulk Rename..."), &MediaItemsSelectionModel::renameSelected);
    m_duplicateAction =
        add(QStringLiteral("duplicate"), tr("Duplicate"), &MediaItemsSelectionModel::duplicateSelected);
    m_convertToDNGAction =
        add(QStringLiteral("convertToDNG"), tr("Convert to DNG"), &MediaItemsSelectionModel::convertToDNGSelected);
}

void MediaItemsSelectionModel::createSelectByActions()
{
    m_selectByGroup = new QActionGroup(this);
    // The exclusive group keeps one unit checked, so a click on the checked action leaves
    // m_selectByUnit as it is.
    m_selectByGroup->setExclusive(true);
    for (int unit = SelectByDay; unit <= SelectBySecond; ++unit) {
        auto* action = new QAction(selectByUnitName(unit), this);
        action->setProperty("selectBy", unit);
        action->setCheckable(true);
        action->setChecked(unit == m_selectByUnit);
        connect(action, &QAction::triggered, this, [this, action](bool on) {
            if (on)
                m_selectByUnit = action->property("selectBy").toInt();
        });
        m_selectByGroup->addAction(action);
    }
}

QList<QAction*> MediaItemsSelectionModel::selectByActions() const
{
    return m_selectByGroup->actions();
}

Undoable* MediaItemsSelectionModel::undoable() const
{
    return m_undoable;
}

// ---------------------------------------------------------------- settings

void MediaItemsSelectionModel::saveSettings()
{
    // Other launch modes neither write nor read these settings; loadSettings makes the same test.
    if (FilterHost::currentLaunchMode() != FilterHost::Standalone)
        return;
    // Held with the quit's other settings when it is one.
    NativeSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QLatin1String(kSelectByKey), m_selectByUnit);
    QStringList ids;
    for (const QModelIndex& index : selectedIndexes())
        ids << idOf(index).toString();
    // No key is kept for an empty selection, so that loadSettings finds none and starts no
    // restore. Two items are stored as their two ids with a comma between them.
    if (ids.isEmpty())
        settings.remove(QLatin1String(kSelectedKey));
    else
        settings.setValue(QLatin1String(kSelectedKey), ids.join(QLatin1Char(',')));
    if (currentIndex().isValid())
        settings.setValue(QLatin1String(kCurrentKey), idOf(currentIndex()).toString());
    else
        settings.remove(QLatin1String(kCurrentKey));
}

void MediaItemsSelectionModel::loadSettings()
{
    if (FilterHost::currentLaunchMode() != FilterHost::Standalone) {
        // Cleared, so that the first model reset schedules the default current item instead of a
        // restore.
        m_restorePending = false;
        return;
    }
    QSettings settings;
    settings.beginGroup(objectName());
    bool ok = false;
    const int unit = settings.value(QLatin1String(kSelectByKey), m_selectByUnit).toInt(&ok);
    // A stored value outside the enum's range, or one that is no number, leaves the present unit
    // in place.
    if (ok && unit >= SelectByDay && unit <= SelectBySecond)
        m_selectByUnit = unit;
    if (settings.contains(QLatin1String(kSelectedKey))) {
        const QStringList parts = settings.value(QLatin1String(kSelectedKey)).toString().split(QLatin1Char(','));
        for (const QString& part : parts) {
            const QUuid id(part);
            // Text that is no id parses to a null QUuid and is dropped, and the set removes
            // repeated ids.
            if (!id.isNull())
                m_savedSelection.insert(id);
        }
    }
    // A saved current item alone starts no restore, and is not read.
    if (m_savedSelection.isEmpty()) {
        m_restorePending = false;
        return;
    }
    m_savedCurrent = QUuid(settings.value(QLatin1String(kCurrentKey)).toString());
    // Before the other slots of selectionChanged: the restore's own changes
    // are told apart from everyone else's.
    m_restoreCheck = connect(this, &QItemSelectionModel::selectionChanged, this,
                             &MediaItemsSelectionModel::checkRestoreOnSelectionChanged);
}

// ---------------------------------------------------------------- items

bool MediaItemsSelectionModel::isSelectable(const QModelIndex& index) const
{
    return index.isValid() && (model()->flags(index) & Qt::ItemIsSelectable);
}

// A null id stands for a row without an item; restoreRows skips such rows.
QUuid MediaItemsSelectionModel::idOf(const QModelIndex& index) const
{
    const MediaItemPtr item = index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    return item ? item->id() : QUuid();
}

MediaItemPtr MediaItemsSelectionModel::currentMediaItem() const
{
    const MediaItemPtr item = currentIndex().isValid()
        ? currentIndex().data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>()
        : MediaItemPtr();
    // The result is never null, so callers may dereference it; no current item shows as a null id.
    return item ? item : std::make_shared<MediaItem>(QUuid(), kInvalidItemType);
}

MediaList MediaItemsSelectionModel::selectionMediaItems() const
{
    MediaList items;
    // Indexes without an item are skipped, so the list can be shorter than the selection.
    for (const QModelIndex& index : selectedIndexes()) {
        if (const MediaItemPtr item = index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>())
            items << item;
    }
    return items;
}

QModelIndexList MediaItemsSelectionModel::itemIndexes() const
{
    QModelIndexList indexes;
    const QAbstractItemModel* items = model();
    // In a grouped model the items are the children of the group rows, and the group rows
    // themselves are left out. The flat case below goes by mediaItemCount instead of rowCount.
    if (m_model && m_model->isGrouped()) {
        for (int g = 0; g < items->rowCount(); ++g) {
            const QModelIndex group = items->index(g, 0);
            for (int r = 0, n = items->rowCount(group); r < n; ++r)
                indexes << items->index(r, 0, group);
        }
        return indexes;
    }
    const int count = m_model ? m_model->mediaItemCount() : items->rowCount();
    for (int r = 0; r < count; ++r)
        indexes << items->index(r, 0);
    return indexes;
}

// ---------------------------------------------------------------- overrides

void MediaItemsSelectionModel::setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command)
{
    // A view taking the focus makes its first row current without selecting
    // it; that is nobody's choice, and the restore goes on over it.
    m_focusCurrent = m_restoring && command == QItemSelectionModel::NoUpdate && !currentIndex().isValid();
    // The base class emits currentChanged inside this call, and onCurrentChanged reads
    // m_focusCurrent then. The flag therefore has to be set before the call and cleared after it,
    // or a later real choice would be taken for a focus change.
    QItemSelectionModel::setCurrentIndex(index, command);
    m_focusCurrent = false;
}

void MediaItemsSelectionModel::select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command)
{
    QItemSelectionModel::select(index, command);
}

void MediaItemsSelectionModel::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    QItemSelectionModel::select(selection, command);
}

void MediaItemsSelectionModel::clear()
{
    QItemSelectionModel::clear();
}

void MediaItemsSelectionModel::reset()
{
    QItemSelectionModel::reset();
}

void MediaItemsSelectionModel::clearCurrentIndex()
{
    QItemSelectionModel::clearCurrentIndex();
}

// ---------------------------------------------------------------- user steps

void MediaItemsSelectionModel::userSetCurrentIndex(const QModelIndex& index,
                                                   QItemSelectionModel::SelectionFlags command, bool commit)
{
    setCurrentIndex(index, command);
    // Without commit a caller can put several steps together and end them with one
    // commitUndoableChanges. The other user methods follow the same rule.
    if (commit)
        commitUndoableChanges();
}

void MediaItemsSelectionModel::userSelect(const QModelIndex& index, QItemSelectionModel::SelectionFlags command,
                                          bool commit)
{
    select(index, command);
    if (commit)
        commitUndoableChanges();
}

void MediaItemsSelectionModel::userSelect(const QItemSelection& selection,
                                          QItemSelectionModel::SelectionFlags command, bool commit)
{
    select(selection, command);
    if (commit)
        commitUndoableChanges();
}

void MediaItemsSelectionModel::userClear(bool commit)
{
    clear();
    if (commit)
        commitUndoableChanges();
}

void MediaItemsSelectionModel::userReset(bool commit)
{
    reset();
    if (commit)
        commitUndoableChanges();
}

// Passes on the id of m_undoable; the selection itself is not sent, so the change must already be
// made when this is called.
void MediaItemsSelectionModel::commitUndoableChanges()
{
    emit undoableChanged(m_undoable->id());
}

// ---------------------------------------------------------------- commands

void MediaItemsSelectionModel::appendSelectableRows(const QModelIndex& parent, QItemSelection& selection,
                                                    int& unselectable) const
{
    const QAbstractItemModel* items = model();
    // -1 means no open run. Runs keep the number of ranges low: with rows 0, 1 and 3 of four
    // selectable, the result is the ranges 0 to 1 and 3 to 3, and unselectable grows by one.
    int runStart = -1;
    const int n = items->rowCount(parent);
    auto closeRun = [&](int end) {
        if (runStart >= 0)
            selection.merge(QItemSelection(items->index(runStart, 0, parent), items->index(end, 0, parent)),
                            QItemSelectionModel::Select);
        runStart = -1;
    };
    for (int r = 0; r < n; ++r) {
        if (isSelectable(items->index(r, 0, parent))) {
            if (runStart < 0)
                runStart = r;
            continue;
        }
        closeRun(r - 1);
        ++unselectable;
    }
    // Closes a run that reaches the last row. With no rows the end would be -1, but then no run is
    // open and nothing is merged.
    closeRun(n - 1);
}

void MediaItemsSelectionModel::selectAll()
{
    if (!m_model || m_model->mediaItemCount() <= 0)
        return;
    QItemSelection selection;
    int unselectable = 0;
    if (m_model->isGrouped()) {
        for (int g = 0; g < model()->rowCount(); ++g)
            appendSelectableRows(model()->index(g, 0), selection, unselectable);
    } else {
        appendSelectableRows(QModelIndex(), selection, unselectable);
    }
    select(selection, QItemSelectionModel::Select);
    if (!currentIndex().isValid() && !selection.isEmpty())
        setCurrentIndex(selection.first().topLeft(), QItemSelectionModel::Select);
    // The rows that can be selected stay selected either way; with some left over their count is
    // reported and no commit is sent.
    if (unselectable > 0)
        emit selectAllFailed(unselectable);
    else
        commitUndoableChanges();
}

void MediaItemsSelectionModel::deselectAll()
{
    // The current item goes with it, since onSelectionChanged clears a current index that is
    // deselected.
    select(selection(), QItemSelectionModel::Deselect);
    commitUndoableChanges();
}

void MediaItemsSelectionModel::deselectAllOthers()
{
    // Works on a copy from which the current item is cut out, so what remains is what has to go.
    // With no current item that is the whole selection.
    QItemSelection others = selection();
    if (currentIndex().isValid())
        others.merge(QItemSelection(currentIndex(), currentIndex()), QItemSelectionModel::Deselect);
    select(others, QItemSelectionModel::Deselect);
    commitUndoableChanges();
}

void MediaItemsSelectionModel::invertSelection()
{
    const int selectedCount = selectedIndexes().size();
    QItemSelection all;
    int total = 0;
    const QAbstractItemModel* items = model();
    if (m_model && m_model->isGrouped()) {
        for (int g = 0; g < items->rowCount(); ++g) {
            const QModelIndex group = items->index(g, 0);
            const int n = items->rowCount(group);
            if (n <= 0)
                continue;
            all.merge(QItemSelection(items->index(0, 0, group), items->index(n - 1, 0, group)),
                      QItemSelectionModel::Select);
            total += n;
        }
    } else if (const int n = items->rowCount(); n > 0) {
        all.select(items->index(0, 0), items->index(n - 1, 0));
        total = n;
    }
    const QModelIndex current = currentIndex();
    // Toggling a full selection would leave nothing. With rows 0 to 4 selected and row 2 current,
    // the range is split into 0 to 1 and 3 to 4, and the toggle leaves row 2 selected.
    if (selectedCount == total && current.isValid()) {
        // Cut the current item out, so that the toggle leaves it selected.
        for (int i = 0; i < all.size(); ++i) {
            if (!all.at(i).contains(current))
                continue;
            QItemSelection pieces;
            QItemSelection::split(all.at(i), QItemSelectionRange(current, current), &pieces);
            all.removeAt(i);
            for (int p = 0; p < pieces.size(); ++p)
                all.insert(i + p, pieces.at(p));
            // The list has just been changed under the loop index, and the pieces no longer hold
            // the current item, so the search ends here.
            break;
        }
    }
    select(all, QItemSelectionModel::Toggle);
    // If the toggle deselected the current item, onSelectionChanged has cleared it by now and
    // another selected one is chosen.
    ensureCurrentIndex();
    commitUndoableChanges();
}

void MediaItemsSelectionModel::ensureCurrentIndex()
{
    if (currentIndex().isValid() || selection().isEmpty())
        return;
    QModelIndex best = selection().first().topLeft();
    // Ranges of a grouped selection need not be in row order, so the lowest group row wins, then
    // the lowest row: group 0 row 7 comes before group 1 row 0.
    if (best.parent().isValid()) {
        for (const QModelIndex& index : selection().indexes()) {
            const int groupRow = index.parent().row();
            const int bestGroupRow = best.parent().row();
            if (groupRow < bestGroupRow || (groupRow == bestGroupRow && index.row() < best.row()))
                best = index;
        }
    }
    setCurrentIndex(best, QItemSelectionModel::Select);
}

// ---------------------------------------------------------------- by value

bool MediaItemsSelectionModel::matchesValue(const QModelIndex& index, int role, const QVariant& match) const
{
    const QVariant value = index.data(role);
    // The match has to be truncated by the caller already. With the unit at hours, 14:37 becomes
    // 14:00 and equals a match of 14:00, while a match of 14:20 equals nothing.
    if (match.type() == QVariant::DateTime)
        return QVariant(truncateToSelectByUnit(value.toDateTime())) == match;
    return value == match;
}

bool MediaItemsSelectionModel::matchesList(const QModelIndex& index, int role, const QVariantList& matches) const
{
    // Brought to the form that selectedValues gives its entries, so that missing values match each
    // other.
    const QVariant value = emptyIfNothing(index.data(role));
    for (const QVariant& match : matches) {
        if (match == value)
            return true;
    }
    return false;
}

void MediaItemsSelectionModel::applySelectIf(const std::function<bool(const QModelIndex&)>& test)
{
    QItemSelection matches;
    QModelIndex first;
    for (const QModelIndex& index : itemIndexes()) {
        if (!isSelectable(index) || !test(index))
            continue;
        matches.select(index, index);
        if (!first.isValid())
            first = index;
    }
    // One select after the loop, so that listeners hear of one selection change; no match leaves
    // an empty selection.
    select(matches, QItemSelectionModel::ClearAndSelect);
    // A current item among the matches is kept. One that was current without being selected is not
    // in the deselected ranges and so survives onSelectionChanged, hence the second test.
    if (!currentIndex().isValid() || !isSelected(currentIndex())) {
        clearCurrentIndex();
        if (first.isValid())
            setCurrentIndex(first, QItemSelectionModel::Select);
    }
}

void MediaItemsSelectionModel::applyDeselectIf(const std::function<bool(const QModelIndex&)>& test)
{
    QItemSelection matches;
    for (const QModelIndex& index : selectedIndexes()) {
        if (test(index))
            matches.select(index, index);
    }
    select(matches, QItemSelectionModel::Deselect);
    // Needed when the current item was among the deselected ones and onSelectionChanged cleared
    // it.
    if (!currentIndex().isValid() && !selection().isEmpty())
        setCurrentIndex(selection().first().topLeft(), QItemSelectionModel::Select);
}

void MediaItemsSelectionModel::selectIf(int role, const QVariant& match)
{
    applySelectIf([&](const QModelIndex& index) { return matchesValue(index, role, match); });
}

void MediaItemsSelectionModel::selectIf(int role, const QVariantList& matches)
{
    applySelectIf([&](const QModelIndex& index) { return matchesList(index, role, matches); });
}

void MediaItemsSelectionModel::deselectIf(int role, const QVariant& match)
{
    applyDeselectIf([&](const QModelIndex& index) { return matchesValue(index, role, match); });
}

void MediaItemsSelectionModel::deselectIf(int role, const QVariantList& matches)
{
    applyDeselectIf([&](const QModelIndex& index) { return matchesList(index, role, matches); });
}

QVariantList MediaItemsSelectionModel::selectedValues(int role) const
{
    QVariantList values;
    for (const QModelIndex& index : selectedIndexes())
        values << emptyIfNothing(index.data(role));
    return values;
}

void MediaItemsSelectionModel::selectMatching(int role)
{
    // The values are collected before selectIf replaces the selection. With nothing selected the
    // list is empty, matches nothing and leaves the selection empty.
    selectIf(role, selectedValues(role));
}

QDateTime MediaItemsSelectionModel::truncateToSelectByUnit(const QDateTime& time) const
{
    return truncateDateTime(time, m_selectByUnit);
}

QDateTime MediaItemsSelectionModel::truncateDateTime(const QDateTime& time, int unit)
{
    // Local time first, so that a day starts at local midnight. 14:37:52.300 becomes 00:00 by day,
    // 14:00 by hour, 14:37 by minute and 14:37:52 by second; an unknown unit leaves the time
    // whole.
    QDateTime local = time.toTimeSpec(Qt::LocalTime);
    const QTime t = local.time();
    switch (unit) {
    case SelectByDay: local.setTime(QTime(0, 0)); break;
    case SelectByHour: local.setTime(QTime(t.hour(), 0)); break;
    case SelectByMinute: local.setTime(QTime(t.hour(), t.minute())); break;
    case SelectBySecond: local.setTime(QTime(t.hour(), t.minute(), t.second())); break;
    default: break;
    }
    return local;
}

QString MediaItemsSelectionModel::selectByUnitName(int unit)
{
    switch (unit) {
    case SelectByDay: return tr("Day");
    case SelectByHour: return tr("Hour");
    case SelectByMinute: return tr("Minute");
    case SelectBySecond: return tr("Second");
    default: return QString();
    }
}

// ---------------------------------------------------------------- tagging

QModelIndexList MediaItemsSelectionModel::taggedIndexes(bool multi, bool& none) const
{
    // Tells a single request without a current item from an empty selection: the setters return
    // true for the first without calling the model, and pass the second on as an empty list.
    none = false;
    if (multi)
        return selectedIndexes();
    if (!currentIndex().isValid()) {
        none = true;
        return {};
    }
    return { currentIndex() };
}

bool MediaItemsSelectionModel::tagIndexes(const QModelIndexList& indexes, const QVariant& value, int role,
                                          const QString& eventName)
{
    // All or nothing: if the model refuses the list as a whole, no event is tracked and nothing is
    // written.
    if (!m_model || !m_model->areIndexesEditable(indexes))
        return false;
    if (Analytics* analytics = Analytics::instance())
        analytics->trackEvent(QStringLiteral("Tagging"), eventName);
    m_model->setIndexesData(indexes, value, role);
    return true;
}

bool MediaItemsSelectionModel::setFlagState(int flagState, bool multi)
{
    bool none = false;
    const QModelIndexList indexes = taggedIndexes(multi, none);
    return none || setFlagState(indexes, flagState);
}

bool MediaItemsSelectionModel::setFlagState(const QModelIndex& index, int flagState)
{
    return setFlagState(QModelIndexList{ index }, flagState);
}

bool MediaItemsSelectionModel::setFlagState(const QModelIndexList& indexes, int flagState)
{
    return tagIndexes(indexes, QVariant(flagState), MediaItemsModel::PickFlagRole, QStringLiteral("Set Flag"));
}

bool MediaItemsSelectionModel::setStarRating(int rating, bool multi)
{
    bool none = false;
    const QModelIndexList indexes = taggedIndexes(multi, none);
    return none || setStarRating(indexes, rating);
}

bool MediaItemsSelectionModel::setStarRating(const QModelIndex& index, int rating)
{
    return setStarRating(QModelIndexList{ index }, rating);
}

bool MediaItemsSelectionModel::setStarRating(const QModelIndexList& indexes, int rating)
{
    return tagIndexes(indexes, QVariant(rating), MediaItemsModel::StarRatingRole, QStringLiteral("Set Rating"));
}

bool MediaItemsSelectionModel::setColorLabel(int colorLabel, bool multi)
{
    bool none = false;
    const QModelIndexList indexes = taggedIndexes(multi, none);
    return none || setColorLabel(indexes, colorLabel);
}

bool MediaItemsSelectionModel::setColorLabel(const QModelIndex& index, int colorLabel)
{
    return setColorLabel(QModelIndexList{ index }, colorLabel);
}

bool MediaItemsSelectionModel::setColorLabel(const QModelIndexList& indexes, int colorLabel)
{
    // The role holds a name, not a number. Labels 1 to 5 are turned into their names, and other
    // numbers write the one fixed string.
    const QString name = colorLabel >= 1 && colorLabel <= 5 ? BrowserPropertyFilters::colorLabelName(colorLabel)
                                                            : QStringLiteral("");
    return tagIndexes(indexes, QVariant(name), MediaItemsModel::ColorLabelRole, QStringLiteral("Set Color Label"));
}

// True for an empty selection as well; allSelectedHaveColorLabel does the same.
bool MediaItemsSelectionModel::allSelectedHaveFlagState(int flagState) const
{
    for (const QModelIndex& index : selectedIndexes()) {
        if (index.data(MediaItemsModel::PickFlagRole).toInt() != flagState)
            return false;
    }
    return true;
}

bool MediaItemsSelectionModel::allSelectedHaveColorLabel(int colorLabel) const
{
    for (const QModelIndex& index : selectedIndexes()) {
        if (colorLabelRank(index.data(MediaItemsModel::ColorLabelRole).toString()) != colorLabel)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- item commands

void MediaItemsSelectionModel::showInShellSelected()
{
    // Items with the same path give one entry. The list is sorted because a QSet has no fixed
    // order.
    QSet<QString> paths;
    for (const QModelIndex& index : selectedIndexes())
        paths.insert(filePathOf(index));
    QStringList list = paths.values();
    list.sort();
    showInShell(list);
}

void MediaItemsSelectionModel::renameSelected()
{
    if (m_model)
        m_model->renameSelectedItems();
}

void MediaItemsSelectionModel::duplicateSelected()
{
    if (m_model)
        m_model->duplicateSelectedItems();
}

void MediaItemsSelectionModel::convertToDNGSelected()
{
    QStringList paths;
    for (const QModelIndex& index : selectedIndexes())
        paths << filePathOf(index);
    if (!paths.isEmpty())
        emit convertToDNG(paths);
}

void MediaItemsSelectionModel::setFileOperationInProgress(bool inProgress)
{
    // Null when createItemCommands got no action. The show and duplicate actions are not touched
    // during a file operation.
    if (m_renameAction)
        m_renameAction->setEnabled(!inProgress);
    if (m_convertToDNGAction)
        m_convertToDNGAction->setEnabled(!inProgress);
}

// ---------------------------------------------------------------- undo

void MediaItemsSelectionModel::takeSelectionAsUndoStart()
{
    // Makes the present state the one undo starts from. Called at the first model reset and after
    // the restore or the default has selected something, so that those do not count as steps of
    // the user.
    m_undoable->resetUndoState(currentMediaItem(), selectionMediaItems());
}

void MediaItemsSelectionModel::onUndoableStateChanged(MediaItemPtr current, MediaList items)
{
    if (!m_model)
        return;
    QItemSelection restored;
    for (const MediaItemPtr& item : items) {
        const QModelIndex index = m_model->indexForMediaItem(item);
        if (index.isValid())
            restored.select(index, index);
    }
    select(restored, QItemSelectionModel::ClearAndSelect);
    // The null id is that of currentMediaItem's placeholder, which stands for no current item.
    if (!current || current->id().isNull()) {
        clearCurrentIndex();
        return;
    }
    const QModelIndex index = m_model->indexForMediaItem(current);
    // Current alone moves the current item without changing the selection just set; SelectCurrent
    // also selects it, so that a current item is not left without a selection.
    if (index.isValid())
        setCurrentIndex(index, restored.isEmpty() ? QItemSelectionModel::SelectCurrent : QItemSelectionModel::Current);
}

// ---------------------------------------------------------------- model changes

void MediaItemsSelectionModel::onSelectionChanged(const QItemSelection&, const QItemSelection& deselected)
{
    // Keeps the rule that a deselected item does not stay current. invertSelection, deselectAll
    // and applyDeselectIf count on it.
    if (currentIndex().isValid() && deselected.contains(currentIndex()))
        clearCurrentIndex();
}

void MediaItemsSelectionModel::onModelAboutToBeReset()
{
    // The same items come back in another order: what the restore chose of
    // them so far is sought again with the rest.
    if (!m_restoring || !m_model || !m_model->isReorderingForDefault())
        return;
    // Ids already removed by checkRestoreOnSelectionChanged go back into the set, because the
    // reset drops the selection they stood for.
    for (const QModelIndex& index : selectedIndexes())
        m_savedSelection.insert(idOf(index));
    if (currentIndex().isValid() && m_savedCurrent.isNull())
        m_savedCurrent = idOf(currentIndex());
    // The queued ranges point at rows that are about to go; their ids are still in
    // m_savedSelection and will be looked for again.
    m_restoreSteps.clear();
    m_pendingIds.clear();
}

void MediaItemsSelectionModel::onModelReset()
{
    if (m_restoring && m_model && m_model->isReorderingForDefault()) {
        restoreAllRows();
    } else if (m_restoring) {
        // The saved rows went with the old ones.
        endRestore();
    } else if (m_restorePending) {
        // Cleared, so that a later reset does not start the restore a second time.
        m_restorePending = false;
        // Saved items may be long in coming: a current item meanwhile.
        QTimer::singleShot(kRestoreFallbackMs, this, &MediaItemsSelectionModel::restoreFallback);
        m_restoring = true;
        restoreAllRows();
    } else {
        scheduleDefaultCurrent();
    }
    // Later resets do not replace an undo start that is already there.
    if (!m_undoable->isInitialized())
        takeSelectionAsUndoStart();
}

// A step still to run holds ranges of persistent indexes, which widen over
// rows placed between their ends: those are cut out first.
void MediaItemsSelectionModel::onRowsAboutToBeInserted(const QModelIndex& parent, int first, int)
{
    splitRestoreSteps(parent, first);
}

void MediaItemsSelectionModel::onRowsAboutToBeMoved(const QModelIndex& source, int first, int last,
                                                    const QModelIndex& destination, int row)
{
    // Moving rows 4 to 6 out of a range 0 to 9 cuts at 4 and at 7, giving 0 to 3, 4 to 6 and 7 to
    // 9; the last cut opens the place where they land.
    splitRestoreSteps(source, first);
    splitRestoreSteps(source, last + 1);
    splitRestoreSteps(destination, row);
}

void MediaItemsSelectionModel::onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    // A range losing an end would lose the rows that stay.
    splitRestoreSteps(parent, first);
    // Removing rows 3 to 5 from a range 0 to 9 leaves 0 to 2 and 6 to 9 after the cuts at 3 and 6.
    splitRestoreSteps(parent, last + 1);
}

void MediaItemsSelectionModel::onLayoutAboutToBeChanged()
{
    // Rows may land anywhere: each one keeps its own range.
    for (RestoreStep& step : m_restoreSteps) {
        QItemSelection single;
        for (const QModelIndex& index : step.selection.indexes())
            single.select(index, index);
        step.selection = single;
    }
}

void MediaItemsSelectionModel::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (m_restoring)
        restoreRows(parent, first, last);
    else
        scheduleDefaultCurrent();
}

void MediaItemsSelectionModel::onRowsRemoved(const QModelIndex&, int, int)
{
    if (!m_restoring)
        scheduleDefaultCurrent();
}

void MediaItemsSelectionModel::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                             const QVector<int>& roles)
{
    // A row whose data were filled in may have become selectable.
    if (!roles.contains(MediaItemsModel::ItemFilledRole))
        return;
    if (m_restoring)
        restoreRows(topLeft.parent(), topLeft.row(), bottomRight.row());
    else
        scheduleDefaultCurrent();
}

void MediaItemsSelectionModel::onCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    if (!m_restoring || m_focusCurrent || m_givingCurrent)
        return;
    // The saved current item has arrived: it is forgotten, and the restore goes on only while
    // saved items are missing. Another current item that gets this far is a choice and ends it.
    if (!m_savedCurrent.isNull() && current.isValid() && idOf(current) == m_savedCurrent) {
        m_savedCurrent = QUuid();
        if (!m_savedSelection.isEmpty())
            return;
    }
    endRestore();
}

void MediaItemsSelectionModel::checkRestoreOnSelectionChanged(const QItemSelection& selected,
                                                              const QItemSelection& deselected)
{
    if (!m_restoring)
        return;
    // Only the restore selects saved items and nothing else while it runs.
    if (deselected.isEmpty() && !selected.isEmpty() && !m_savedSelection.isEmpty()) {
        // Ids are gathered first and removed only if the whole change consists of saved items; one
        // foreign item means someone else has selected.
        QList<QUuid> ids;
        bool allSaved = true;
        for (const QModelIndex& index : selected.indexes()) {
            const QUuid id = idOf(index);
            if (!m_savedSelection.contains(id)) {
                allSaved = false;
                break;
            }
            ids << id;
        }
        if (allSaved) {
            for (const QUuid& id : qAsConst(ids))
                m_savedSelection.remove(id);
            // Still something to wait for. When the last items are in but the current one is not
            // yet set, the restore stays on until onCurrentChanged ends it.
            if (!m_savedSelection.isEmpty() || !m_savedCurrent.isNull())
                return;
        }
    }
    endRestore();
}

void MediaItemsSelectionModel::restoreFallback()
{
    if (!m_restoring || currentIndex().isValid())
        return;
    // The restore goes on: the top-most of what it has brought back so far
    // is current until the saved current item comes, so that a big folder
    // streaming in still gets the rest. With nothing back, the first item is
    // the default, which ends the restore.
    if (hasSelection()) {
        // Lets onCurrentChanged pass over this change, which would otherwise end the restore.
        m_givingCurrent = true;
        ensureCurrentIndex();
        m_givingCurrent = false;
    } else {
        scheduleDefaultCurrent();
    }
}

// ---------------------------------------------------------------- restore

void MediaItemsSelectionModel::restoreAllRows()
{
    const QAbstractItemModel* items = model();
    if (m_model && m_model->isGrouped()) {
        for (int g = 0; g < items->rowCount(); ++g) {
            const QModelIndex group = items->index(g, 0);
            if (const int n = items->rowCount(group); n > 0)
                restoreRows(group, 0, n - 1);
        }
        return;
    }
    const int n = m_model ? m_model->mediaItemCount() : items->rowCount();
    if (n > 0)
        restoreRows(QModelIndex(), 0, n - 1);
}

// Finds the saved items among rows first to last of parent and queues them as one step, in ranges
// of neighbouring rows. Ids stay in m_savedSelection until the selection has really happened;
// m_pendingIds keeps them from being queued twice meanwhile.
void MediaItemsSelectionModel::restoreRows(const QModelIndex& parent, int first, int last)
{
    if (last < first || m_savedSelection.isEmpty())
        return;
    // A group row arrives with its items.
    if (m_model && m_model->isGrouped() && !parent.isValid()) {
        for (int g = first; g <= last; ++g) {
            const QModelIndex group = model()->index(g, 0);
            // The call for the group has a valid parent, so it goes no deeper than this.
            if (const int n = model()->rowCount(group); n > 0)
                restoreRows(group, 0, n - 1);
        }
        return;
    }
    RestoreStep step;
    QModelIndex runFirst;
    QModelIndex runLast;
    auto closeRun = [&] {
        if (runFirst.isValid())
            step.selection.select(runFirst, runLast);
        runFirst = runLast = QModelIndex();
    };
    for (int r = first; r <= last; ++r) {
        const QModelIndex index = model()->index(r, 0, parent);
        const QUuid id = idOf(index);
        // A row filled in again before its step ran is in that step already.
        if (id.isNull() || !m_savedSelection.contains(id) || m_pendingIds.contains(id) || !isSelectable(index)) {
            closeRun();
            continue;
        }
        m_pendingIds.insert(id);
        if (!m_savedCurrent.isNull() && id == m_savedCurrent)
            step.current = index;
        if (!runFirst.isValid())
            runFirst = index;
        runLast = index;
    }
    closeRun();
    if (step.selection.isEmpty())
        return;
    // Selecting waits for the event loop: the views take the rows first.
    // Rows arriving one by one in one turn are selected together, since
    // each select costs as much as the selection made before it.
    m_restoreSteps.append(step);
    // Steps added while one is waiting start no timer of their own: a hundred rows inserted one by
    // one in a turn give a hundred steps and one call that selects them.
    if (m_restoreSteps.size() == 1)
        QTimer::singleShot(0, this, &MediaItemsSelectionModel::applyRestoreSteps);
}

void MediaItemsSelectionModel::splitRestoreSteps(const QModelIndex& parent, int row)
{
    for (RestoreStep& step : m_restoreSteps) {
        QItemSelection& ranges = step.selection;
        for (int i = 0; i < ranges.size(); ++i) {
            const QItemSelectionRange range = ranges.at(i);
            // The rows first: they are cheaper to ask than the parent.
            if (range.top() >= row || range.bottom() < row || range.parent() != parent)
                continue;
            // The cut falls inside the range: 0 to 9 at row 4 becomes 0 to 3 and 4 to 9. A range
            // starting at the row or ending before it is left alone.
            ranges[i] = QItemSelectionRange(range.topLeft(), model()->index(row - 1, 0, parent));
            ranges.insert(i + 1, QItemSelectionRange(model()->index(row, 0, parent), range.bottomRight()));
            ++i;
        }
    }
}

void MediaItemsSelectionModel::applyRestoreSteps()
{
    // The timer may still fire after endRestore or a reset has emptied the list.
    if (m_restoreSteps.isEmpty())
        return;
    const QList<RestoreStep> steps = m_restoreSteps;
    // Emptied before selecting, since select runs slots that may end the restore or bring new
    // steps, which must not be mixed with these.
    m_restoreSteps.clear();
    m_pendingIds.clear();
    QItemSelection selection;
    QPersistentModelIndex current;
    for (const RestoreStep& step : steps) {
        for (const QItemSelectionRange& range : step.selection) {
            // Ranges whose rows have been removed meanwhile are invalid by now.
            if (range.isValid())
                selection.append(range);
        }
        if (step.current.isValid())
            current = step.current;
    }
    // Only the restore has selected while it runs (any other change ends
    // it), and a step holds rows it has not selected before: the rows join
    // the selection as they are, without the range by range merge of a
    // Select, whose cost grows with the selection times the new rows. The
    // selection and its change signal are those of a Select.
    QItemSelection all = this->selection();
    all.append(selection);
    // Because the old ranges are part of the new selection, selectionChanged reports additions and
    // no deselected rows, which checkRestoreOnSelectionChanged requires to let the restore go on.
    select(all, QItemSelectionModel::ClearAndSelect);
    if (current.isValid()) {
        // Set after the selection: if this was the last thing awaited, onCurrentChanged ends the
        // restore here.
        setCurrentIndex(current, QItemSelectionModel::Select);
        emit currentRestored();
    }
    takeSelectionAsUndoStart();
}

void MediaItemsSelectionModel::endRestore()
{
    // Runs inside the very slot it disconnects when checkRestoreOnSelectionChanged calls it, which
    // Qt allows. From then on selection changes are no longer compared with saved ids.
    disconnect(m_restoreCheck);
    // Rows found but not selected yet stay so: a choice made meanwhile is
    // not added to.
    m_restoreSteps.clear();
    m_pendingIds.clear();
    m_savedSelection.clear();
    m_savedCurrent = QUuid();
    m_restoring = false;
}

void MediaItemsSelectionModel::scheduleDefaultCurrent()
{
    // A selection made by anyone is their choice: the first item is the
    // default only while nothing is chosen, never added to a choice.
    if (currentIndex().isValid() || hasSelection() || m_pendingCurrent.isValid())
        return;
    const QModelIndex index = MediaItemsModel::firstItemIndex(model());
    // An unselectable first item gives no default yet; onDataChanged tries again when a row has
    // been filled in.
    if (!isSelectable(index))
        return;
    // Also blocks a second timer while one is waiting. Being persistent, it turns invalid if the
    // row is removed first.
    m_pendingCurrent = index;
    QTimer::singleShot(0, this, [this] {
        // Asked again, because something may have been chosen since the timer was started.
        if (m_pendingCurrent.isValid() && !currentIndex().isValid() && !hasSelection()) {
            select(m_pendingCurrent, QItemSelectionModel::Select);
            setCurrentIndex(m_pendingCurrent, QItemSelectionModel::Select);
            takeSelectionAsUndoStart();
        }
        // Cleared whether or not it was used, so that a later call can schedule again.
        m_pendingCurrent = QPersistentModelIndex();
    });
}
