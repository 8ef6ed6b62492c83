/*
 * Manages plain collections, smart collections and the quick collection, with undo and saving.
 * Plain ones live in the path store; deletes, moves and copies are requests to the pool, and a
 * change enters the log only when the pool reports it done under the same request id. Smart ones
 * are paths that carry a query and are kept in a set of this object. Undo replays the log for
 * plain collections but swaps in a saved set for smart ones. Changes start a timer that writes
 * both kinds to one JSON file.
 */
#include "CollectionManager.h"

#include "Analytics.h"
#include "CheckedSaveFile.h"
#include "CollectionsPool.h"
#include "LogToConsole.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsCountTracker.h"
#include "MediaItemsModel.h"
#include "MediaItemsQuery.h"
#include "OutputFailure.h"
#include "OwnFile.h"
#include "SVDVirtualPaths.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"
#include "SortedListItemModel.h"
#include "VirtualPathsPoolPrivate.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QLineEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>

namespace {

using Store = VirtualPathsPoolPrivate;

constexpr int kSaveDelayMs = 4000;
// A file that could not be written (a full disk) is tried again this often,
// so that the collections made meanwhile outlast a kill once there is room.
constexpr int kRetryMs = 5000;

const QString kQuickCollectionId = QStringLiteral("addToQuickCollection");

} // namespace

// Collections are added, read from file and saved under this preset. collections() and
// containsCollection() ask the all-paths preset instead, so they can know paths that this class
// does not save.
const QString CollectionManager::kPresetId = QStringLiteral("Default");

QString CollectionManager::CollectionsUndoStateFragmentData::debugText() const
{
    QStringList smart;
    for (const VirtualPath& path : smartCollections)
        smart << path.toString();
    return UndoStateFragmentData::debugText()
        + QStringLiteral("[ Collections: %1 changes; Smart collections: %2; Quick collection: %3 ]")
              .arg(changes)
              .arg(smart.join(QLatin1Char(',')), quickCollection.toString());
}

UndoStateFragmentData* CollectionManager::CollectionsUndoStateFragmentData::clone() const
{
    return new CollectionsUndoStateFragmentData(*this);
}

CollectionManager::CollectionManager(const QString& storageFolder, MediaItemsModel* model, QObject* parent)
    : QObject(parent ? parent : model)
    , Undoable(new CollectionsUndoStateFragmentData)
    , m_storageFolder(storageFolder)
    , m_model(model)
    , m_pool(new CollectionsPool(this))
    , m_collectionNames(new SortedListItemModel(true, this))
    , m_saveTimer(new QTimer(this))
    , m_retryTimer(new QTimer(this))
{
    // Must come before restoreCollections(): the file name is built from the object name.
    setObjectName(QStringLiteral("CollectionManager"));
    // Runs before the pool's signals are connected, so loading cannot set off the handlers below,
    // start a save or leave an undo step.
    restoreCollections();
    m_saveTimer->setInterval(kSaveDelayMs);
    m_saveTimer->setSingleShot(true);
    connect(m_saveTimer, &QTimer::timeout, this, &CollectionManager::persistCollections);
    // Not single-shot: it keeps firing until persistCollections() succeeds and stops it.
    m_retryTimer->setInterval(kRetryMs);
    connect(m_retryTimer, &QTimer::timeout, this, &CollectionManager::persistCollections);
    // Both paths are made from translated names, so they depend on the language in use. They must
    // exist before the name list is filled and before restoreQuickCollection() falls back on the
    // default.
    m_defaultQuickCollection = VirtualPath(VirtualPath::CollectionScheme, tr("Quick Collection"));
    m_lastCopyFromCard = VirtualPath(VirtualPath::CollectionScheme, tr("Last Copy From Card"));

    connect(m_pool, &CollectionsPool::collectionsAdded, this, &CollectionManager::onCollectionsAdded);
    connect(m_pool, &CollectionsPool::collectionDeleted, this, &CollectionManager::onCollectionDeleted);
    connect(m_pool, &CollectionsPool::collectionMoved, this, &CollectionManager::onCollectionMoved);
    connect(m_pool, &CollectionsPool::collectionDeleteFailed, this, [this](QUuid id, VirtualPath path) {
        onRequestFailed(id, tr("Could not delete the collection %1").arg(path.displayString()));
    });
    connect(m_pool, &CollectionsPool::collectionMoveFailed, this, [this](QUuid id, VirtualPath from, VirtualPath) {
        onRequestFailed(id, tr("Could not move the collection %1").arg(from.displayString()));
    });
    connect(m_pool, &VirtualPathsPool::virtualPathCopyFailed, this, [this](QUuid id, VirtualPath from, VirtualPath) {
        onRequestFailed(id, tr("Could not copy the collection %1").arg(from.displayString()));
    });
    connect(m_pool, &CollectionsPool::collectionEditOfClosedCatalog, this, &CollectionManager::onEditOfClosedCatalog);
    connect(m_pool, &VirtualPathsPool::virtualPathItemsTaken, this,
            [this](QUuid id, VirtualPath, VirtualPathMembers members) { onItemsTaken(id, members); });
    connect(m_pool, &VirtualPathsPool::virtualPathMembersRestored, this, [this](QUuid id, VirtualPathList, int missing) {
        // take() gives a null path for a restore that this manager did not start, and such an
        // answer is ignored.
        const VirtualPath collection = m_restores.take(id);
        if (missing > 0 && !collection.isNull())
            reportMembersNotRestored(collection, missing);
    });
    connect(m_pool, &VirtualPathsPool::virtualPathMembersRestoreFailed, this, [this](QUuid id, VirtualPathList) {
        if (m_restores.contains(id))
            reportMembersNotRestored(m_restores.take(id), -1);
    });

    // The list for the completers leaves out the last copy from card, here and in the add and move
    // handlers below; keep the three in step.
    QStringList names;
    for (const VirtualPath& path : collections()) {
        if (path != m_lastCopyFromCard)
            names << path.displayString();
    }
    m_collectionNames->setList(names);
    connect(this, &CollectionManager::collectionAdded, this, [this](VirtualPath path) {
        if (path != m_lastCopyFromCard)
            m_collectionNames->addItem(path.displayString(), QString());
    });
    connect(this, &CollectionManager::collectionRemoved, this,
            [this](VirtualPath path) { m_collectionNames->removeItem(path.displayString()); });
    connect(this, &CollectionManager::collectionMoved, this, [this](VirtualPath from, VirtualPath to) {
        m_collectionNames->removeItem(from.displayString());
        if (to != m_lastCopyFromCard)
            m_collectionNames->addItem(to.displayString(), QString());
    });

    // Every manager has its own action, for its window's menus; the keys act
    // in the window that is active.
    m_addToQuickCollection = new QAction(tr("Add to Quick Collection"), this);
    m_addToQuickCollection->setEnabled(false);
    connect(m_addToQuickCollection, &QAction::triggered, this,
            [this] { toggleCollectionOnSelectedImages(m_quickCollection); });
    if (ShortcutManager* shortcuts = ShortcutManager::instance()) {
        if (shortcuts->addWindowAction(kQuickCollectionId, tr("Add to Quick Collection"), { QKeySequence(Qt::Key_L) },
                                       m_addToQuickCollection))
            shortcuts->setDefaultCategory(kQuickCollectionId,
                                          { tr("Organizing"), tr("Files, Folders, and Collections") });
        else
            LogToConsole(QStringLiteral("CollectionManager: \"%1\" is registered by another owner; its keys do not "
                                        "reach this window's collections")
                             .arg(kQuickCollectionId));
    }
    if (m_model) {
        connect(m_model->countTracker(), &MediaItemsCountTracker::countChanged, this,
                [this](int numSelected) { onCountChanged(numSelected); });
        // The tracker's signal tells only of later changes, so the selection that exists now is
        // applied by hand. Without a model the action stays disabled.
        onCountChanged(selectedIndexes().size());
    }
    setConfirmer(nullptr);
    restoreQuickCollection();
    // What was loaded becomes the committed state, the base for the first undo step. The quick
    // collection has to be restored by then, or its loading would look like a change.
    UndoStateFragment committed(new CollectionsUndoStateFragmentData);
    fillUndoState(static_cast<CollectionsUndoStateFragmentData*>(committed.data()));
    setCommittedFragment(committed);
}

// Saves at once instead of waiting for the timer, so a change from the last few seconds is not
// lost on closing.
CollectionManager::~CollectionManager()
{
    saveQuickCollection();
    persistCollections();
}

void CollectionManager::track(const char* name)
{
    if (Analytics* analytics = Analytics::instance())
        analytics->trackEvent(QStringLiteral("Collections"), QString::fromLatin1(name));
}

// A path counts as below itself, so callers get the root of a branch along with what is under it.
// An empty path is below an empty root only.
bool CollectionManager::isBelowCollection(const VirtualPath& path, const VirtualPath& root)
{
    if (path.isEmpty())
        return root.isEmpty();
    return path.toString().startsWith(root.toString());
}

// A path whose query data is not valid does not count as smart and takes the plain branch in each
// method here.
bool CollectionManager::isSmart(const VirtualPath& path)
{
    return path.isValid() && path.data().kind() == VirtualPath::Data::QueryData && path.data().isValid();
}

// Gives "CollectionManager.json" in the storage folder with the name set in the constructor;
// another object name means another file.
QString CollectionManager::collectionsFilePath() const
{
    return QDir(m_storageFolder).filePath(objectName() + QStringLiteral(".json"));
}

VirtualPathList CollectionManager::collections() const
{
    return Store::paths(VirtualPath::CollectionScheme, Store::allPathsPresetId());
}

bool CollectionManager::containsCollection(const VirtualPath& collection) const
{
    if (isSmart(collection))
        return m_smartCollections.contains(collection);
    return Store::contains(collection, Store::allPathsPresetId());
}

// The store's answer has the collection scheme only if the preset exists; otherwise it is inserted
// now. Adding paths relies on it.
bool CollectionManager::ensurePreset()
{
    if (Store::preset(VirtualPath::CollectionScheme, kPresetId).scheme() == VirtualPath::CollectionScheme)
        return true;
    return Store::insertPreset(VirtualPathsPreset(VirtualPath::CollectionScheme, kPresetId));
}

// False means that nothing was added: no preset, a path of another scheme, an empty path, or a
// store that reported no new path. addCollection() then records no undo step.
bool CollectionManager::insertCollection(const VirtualPath& collection)
{
    if (!ensurePreset() || collection.schemeType() != VirtualPath::CollectionScheme || collection.isEmpty())
        return false;
    return !Store::addVirtualPath(collection, kPresetId).isEmpty();
}

// A smart collection goes straight into the set and is undone through the saved set, so it has no
// log entry. A plain one is logged at once, without a pending request, because the store answers
// directly.
void CollectionManager::addCollection(const VirtualPath& collection)
{
    if (isSmart(collection)) {
        track("New Smart Collection");
        m_smartCollections.insert(collection);
        startSaveTimer();
        emit collectionAdded(collection);
        emit undoableChanged(id());
        return;
    }
    if (containsCollection(collection)) {
        // Known already (the catalog's, say): listed here, nothing to undo.
        insertCollection(collection);
        return;
    }
    // Undo takes away what the add made: the path and the ancestors it brought.
    VirtualPath top = collection;
    // Has to run before the insert, after which every ancestor would be known. Adding A > B > C
    // when only A exists: A > B is unknown and becomes top, A is known and ends the loop, so undo
    // deletes A > B together with C.
    for (VirtualPath up = collection.parent(); !up.isEmpty() && !containsCollection(up); up = up.parent())
        top = up;
    if (!insertCollection(collection))
        return;
    track("New Collection");
    // Undo deletes the first path, the topmost new one; redo inserts the second, the full path.
    record({ Op::Add, top, collection, {}, {} });
}

void CollectionManager::deleteCollection(const VirtualPath& collection)
{
    if (isSmart(collection)) {
        track("Delete Smart Collection");
        m_smartCollections.remove(collection);
        startSaveTimer();
        emit collectionRemoved(collection);
        emit undoableChanged(id());
        return;
    }
    track("Delete Collection");
    // Collected before the request goes out, since undo needs these paths and can no longer read
    // them from the store after the delete.
    VirtualPathList branch;
    for (const VirtualPath& path : Store::paths(VirtualPath::CollectionScheme, kPresetId)) {
        if (isBelowCollection(path, collection))
            branch << path;
    }
    // A null id means that the delete was not started. Otherwise the change waits in
    // m_pendingRequests until onCollectionDeleted() records it or a failure drops it.
    const QUuid request = m_pool->deleteVirtualPath(collection);
    if (request.isNull()) {
        LogToConsole(QStringLiteral("CollectionManager: the collection %1 cannot be deleted, the catalog is not open.")
                         .arg(collection.toString()));
        return;
    }
    m_pendingRequests.insert(request, { Op::Delete, collection, VirtualPath(), branch, {} });
}

void CollectionManager::moveCollection(const VirtualPath& from, const VirtualPath& to)
{
    // A smart collection moves as a copy followed by a delete, so listeners get collectionAdded
    // and collectionRemoved instead of collectionMoved.
    if (isSmart(from)) {
        copyCollection(from, to);
        startSaveTimer();
        deleteCollection(from);
        return;
    }
    track("Move/Rename Collection");
    const QUuid request = m_pool->moveVirtualPath(from, to);
    if (request.isNull()) {
        LogToConsole(QStringLiteral("CollectionManager: the collection %1 cannot move to %2.").arg(from.toString(), to.toString()));
        return;
    }
    m_pendingRequests.insert(request, { Op::Move, from, to, {}, {} });
}

void CollectionManager::copyCollection(const VirtualPath& from, const VirtualPath& to)
{
    if (isSmart(from)) {
        track("Copy Smart Collection");
        // Scheme and levels come from the target, the query from the source.
        const VirtualPath copy(to.schemeType(), to.fragments(), from.data());
        m_smartCollections.insert(copy);
        startSaveTimer();
        emit collectionAdded(copy);
        emit undoableChanged(id());
        return;
    }
    track("Copy Collection");
    const QUuid request = m_pool->copyVirtualPath(from, to);
    if (request.isNull()) {
        LogToConsole(QStringLiteral("CollectionManager: the collection %1 cannot be copied to %2.").arg(from.toString(), to.toString()));
        return;
    }
    m_pendingRequests.insert(request, { Op::Copy, from, to, {}, {} });
}

// The entry for a choice by the user. It is counted in the statistics, which
// changeQuickCollection() leaves out for switches made by undo or by a deleted or moved
// collection.
void CollectionManager::setQuickCollection(const VirtualPath& collection)
{
    if (collection.schemeType() != VirtualPath::CollectionScheme || collection == m_quickCollection)
        return;
    m_quickCollection = collection;
    track("Set Quick Collection");
    emit quickCollectionChanged(m_quickCollection);
}

// Does not check the scheme; its callers pass only collection paths.
void CollectionManager::changeQuickCollection(const VirtualPath& collection)
{
    if (collection == m_quickCollection)
        return;
    m_quickCollection = collection;
    emit quickCollectionChanged(m_quickCollection);
}

// The caller gets the path even if that smart collection already exists; it is then not added
// again.
void CollectionManager::createKeywordCollection(const VirtualPath& keyword, VirtualPath& collection)
{
    MediaItemsQuery::Term term;
    term.property = MPR_VirtualPaths;
    term.value = SearchValue(std::make_unique<SVDVirtualPaths>(VirtualPathSet { keyword }, SetMatchMode::All));
    // The joined text is a single level: keyword Animals > Dogs becomes "Animals > Dogs" directly
    // under "Keyword Collections".
    const QString name = keyword.fragments().join(QStringLiteral(" > "));
    const VirtualPath query = MediaItemsQuery({ term }, 1, name).toVirtualPath();
    collection = VirtualPath(VirtualPath::CollectionScheme, QStringList { tr("Keyword Collections"), name }, query.data());
    if (!m_smartCollections.contains(collection))
        addCollection(collection);
}

void CollectionManager::setupCompleter(QLineEdit* lineEdit)
{
    // All completers share one model, so collections added or removed later show up in fields that
    // were set up before.
    auto* completer = new QCompleter(m_collectionNames, lineEdit);
    completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->popup()->setObjectName(QStringLiteral("keywordAutocompletePopup"));
    lineEdit->setCompleter(completer);
    // The pick is handled first; the field empties on the next turn.
    connect(completer, QOverload<const QString&>::of(&QCompleter::activated), lineEdit,
            [lineEdit] { QTimer::singleShot(0, lineEdit, &QLineEdit::clear); });
}

void CollectionManager::onKeywordMoved(VirtualPath from, VirtualPath to)
{
    // Iterates over a copy because the loop removes from and inserts into the set itself.
    for (const VirtualPath& smart : QSet<VirtualPath>(m_smartCollections)) {
        const MediaItemsQuery query = MediaItemsQuery::fromVirtualPath(smart);
        if (!query.query())
            continue;
        bool changed = false;
        QList<MediaItemsQuery::Term> terms = query.query()->terms();
        for (MediaItemsQuery::Term& term : terms) {
            const auto* value = dynamic_cast<const SVDVirtualPaths*>(term.value.data());
            // An older version stored keyword criteria under their own property.
            if ((term.property != MPR_VirtualPaths && term.property != MPR_Keywords) || !value)
                continue;
            VirtualPathSet paths;
            for (const VirtualPath& path : value->paths) {
                // The test for an empty path matters because isBelowCollection() accepts one under
                // an empty root.
                const bool moves = path.schemeType() == VirtualPath::KeywordScheme && !path.isEmpty() && isBelowCollection(path, from);
                paths.insert(moves ? path.rebased(from, to) : path);
                changed = changed || moves;
            }
            // The set is rebuilt with its old match mode, so only the paths in the term change.
            term.value = SearchValue(std::make_unique<SVDVirtualPaths>(paths, value->setMode));
            term.property = MPR_VirtualPaths;
        }
        // The edited terms are thrown away when no keyword moved, so a collection with the older
        // property stays as it was stored.
        if (!changed)
            continue;
        const VirtualPath rewritten = MediaItemsQuery(terms, query.query()->mode(), query.name()).toVirtualPath();
        // Keeps the collection's own name and place and replaces only its query. As the query is
        // part of the path, listeners have to be told of a move.
        const VirtualPath moved(smart.schemeType(), smart.fragments(), rewritten.data());
        m_smartCollections.remove(smart);
        m_smartCollections.insert(moved);
        startSaveTimer();
        emit collectionMoved(smart, moved);
    }
}

void CollectionManager::onCountChanged(int numSelected)
{
    m_addToQuickCollection->setEnabled(numSelected > 0);
}

// Serves direct adds as well as finished copies. Only a copy has a pending entry, which
// completePending() turns into an undo step.
void CollectionManager::onCollectionsAdded(const QUuid& requestId, const VirtualPathList& collections)
{
    for (const VirtualPath& path : collections)
        emit collectionAdded(path);
    startSaveTimer();
    completePending(requestId);
}

void CollectionManager::onCollectionDeleted(const QUuid& requestId, const VirtualPath& collection)
{
    // Smart collections below a plain one go only once the catalog has
    // deleted it.
    for (const VirtualPath& smart : QSet<VirtualPath>(m_smartCollections)) {
        if (smart != collection && smart.toString().startsWith(collection.toString())) {
            m_smartCollections.remove(smart);
            emit collectionRemoved(smart);
        }
    }
    emit collectionRemoved(collection);
    // Falls back to the default before completePending() announces the undo step, so that step
    // holds the delete and the switch together. The default itself stays the quick collection even
    // when its path is deleted.
    if (collection == m_quickCollection && m_quickCollection != m_defaultQuickCollection)
        changeQuickCollection(m_defaultQuickCollection);
    startSaveTimer();
    completePending(requestId);
}

void CollectionManager::onCollectionMoved(const QUuid& requestId, const VirtualPath& from, const VirtualPath& to)
{
    emit collectionMoved(from, to);
    // The quick collection follows the move to its new path, except for the default one, which
    // stays where it is.
    if (from == m_quickCollection && m_quickCollection != m_defaultQuickCollection)
        changeQuickCollection(to);
    for (const VirtualPath& smart : QSet<VirtualPath>(m_smartCollections)) {
        if (smart == from || !smart.toString().startsWith(from.toString()))
            continue;
        // Swaps the leading levels: moving A > B to X turns the smart collection A > B > S into X
        // > S, since mid(2) leaves just S.
        const VirtualPath::Fragments levels = to.fragments() + smart.fragments().mid(from.fragments().size());
        m_smartCollections.remove(smart);
        m_smartCollections.insert(VirtualPath(smart.schemeType(), levels, smart.data()));
    }
    startSaveTimer();
    completePending(requestId);
}

void CollectionManager::onItemsTaken(const QUuid& requestId, const VirtualPathMembers& members)
{
    // During a first delete the images are put into the waiting change, so they are in the log
    // once the delete is recorded.
    if (m_pendingRequests.contains(requestId)) {
        m_pendingRequests[requestId].members = members;
        return;
    }
    // A redone delete takes the images the collection holds now.
    const int index = m_replayedDeletes.take(requestId) - 1;
    // The stored number is the log index plus one, so an unknown id yields 0 and an index of -1.
    // The log may have been cut and refilled since the redo began, hence the checks on its size
    // and on the kind of change.
    if (index >= 0 && index < m_log.size() && m_log.at(index).op == Op::Delete)
        m_log[index].members = members;
}

// A failed change was never logged, so undo has nothing to take back. Only requests in
// m_pendingRequests are reported; for other ids this just clears the replay entry.
void CollectionManager::onRequestFailed(const QUuid& requestId, const QString& message)
{
    m_replayedDeletes.remove(requestId);
    if (m_pendingRequests.remove(requestId) == 0)
        return;
    LogToConsole(QStringLiteral("CollectionManager: ") + message);
    emit notificationRequested(message);
}

void CollectionManager::onEditOfClosedCatalog(const QUuid& requestId)
{
    // Nothing to record or report: the lists now show another catalog, and
    // an undo step would replay the edit there.
    m_replayedDeletes.remove(requestId);
    m_restores.remove(requestId);
    if (m_pendingRequests.remove(requestId))
        LogToConsole(QStringLiteral("CollectionManager::onEditOfClosedCatalog: %1").arg(requestId.toString()));
}

// take() removes the entry, so a second signal with the same id cannot record the change twice. A
// null id belongs to a change without a request.
void CollectionManager::completePending(const QUuid& requestId)
{
    if (requestId.isNull() || !m_pendingRequests.contains(requestId))
        return;
    record(m_pendingRequests.take(requestId));
}

// m_applied is the number of log entries in force. With five changes and two undone it is 3:
// entries four and five go, the new change becomes the fourth and m_applied is 4.
void CollectionManager::record(const Change& change)
{
    // A change made after undoing drops the steps that were undone.
    m_log.erase(m_log.begin() + m_applied, m_log.end());
    m_log.append(change);
    m_applied = m_log.size();
    emit undoableChanged(id());
}

// Runs one log entry forwards or backwards. Its requests are not put into m_pendingRequests, so
// their success is not recorded as a new change, which would cut the log in the middle of an undo.
// The caller moves m_applied.
void CollectionManager::replay(int index, bool backwards)
{
    const Change change = m_log.at(index);
    // Covers requests that could not even be started; the pool shows this with a null id.
    const auto started = [this, &change](const QUuid& request) {
        if (!request.isNull())
            return;
        // A delete has no target path, so its message names the source.
        const QString message = tr("Could not undo or redo the change of the collection %1")
                                    .arg(change.to.isNull() ? change.from.displayString() : change.to.displayString());
        LogToConsole(QStringLiteral("CollectionManager: ") + message);
        emit notificationRequested(message);
    };
    switch (change.op) {
    case Op::Add:
        // Deletes from the topmost path that the add created, but redoes with the full path, which
        // brings its ancestors back.
        if (backwards)
            started(m_pool->deleteVirtualPath(change.from));
        else
            insertCollection(change.to);
        break;
    case Op::Delete:
        if (backwards) {
            // The paths come back first and the images are asked for afterwards, when there are
            // collections to hold them. The separate insert of change.from covers a collection not
            // listed under kPresetId, for which the branch can be empty.
            for (const VirtualPath& path : change.branch)
                insertCollection(path);
            insertCollection(change.from);
            restoreMembers(change);
        } else {
            const QUuid request = m_pool->deleteVirtualPath(change.from);
            started(request);
            // Stored as index plus one because 0 is what the hash returns for an unknown id.
            // onItemsTaken() uses it to refresh the images in this log entry for the next undo.
            if (!request.isNull())
                m_replayedDeletes.insert(request, index + 1);
        }
        break;
    case Op::Move:
        started(backwards ? m_pool->moveVirtualPath(change.to, change.from) : m_pool->moveVirtualPath(change.from, change.to));
        break;
    case Op::Copy:
        started(backwards ? m_pool->deleteVirtualPath(change.to) : m_pool->copyVirtualPath(change.from, change.to));
        break;
    }
}

// The images come back later, by signal. m_restores remembers which collection a request was for,
// so that the message can name it.
void CollectionManager::restoreMembers(const Change& change)
{
    if (change.members.isEmpty())
        return;
    const QUuid request = m_pool->restoreVirtualPathMembers(change.members);
    if (request.isNull())
        reportMembersNotRestored(change.from, -1);
    else
        m_restores.insert(request, change.from);
}

// missing < 0: none of the images came back.
void CollectionManager::reportMembersNotRestored(const VirtualPath& collection, int missing)
{
    const QString message = missing < 0
        ? tr("The collection %1 is back, but the images that were in it could not be put back.").arg(collection.displayString())
        : tr("The collection %1 is back; %n of the images that were in it are no longer in the catalog.", nullptr, missing)
              .arg(collection.displayString());
    LogToConsole(QStringLiteral("CollectionManager: ") + message);
    emit notificationRequested(message);
}

void CollectionManager::setSmartCollections(const QSet<VirtualPath>& smart)
{
    // Both differences are worked out before the set is touched. Only collections that really come
    // or go are signalled, and undoableChanged stays silent, so applying an undo makes no new
    // step.
    const QSet<VirtualPath> removed = m_smartCollections - smart;
    const QSet<VirtualPath> added = smart - m_smartCollections;
    for (const VirtualPath& path : removed) {
        m_smartCollections.remove(path);
        emit collectionRemoved(path);
    }
    for (const VirtualPath& path : added) {
        m_smartCollections.insert(path);
        emit collectionAdded(path);
    }
    if (!removed.isEmpty() || !added.isEmpty())
        startSaveTimer();
}

// Plain collections are saved just as a position in the log, the smart ones and the quick
// collection as full values.
void CollectionManager::fillUndoState(CollectionsUndoStateFragmentData* fragment) const
{
    fragment->changes = m_applied;
    fragment->smartCollections = m_smartCollections;
    fragment->quickCollection = m_quickCollection;
}

void CollectionManager::captureUndoState()
{
    auto* now = writableCurrent<CollectionsUndoStateFragmentData>();
    fillUndoState(now);
    const auto* before = committed<CollectionsUndoStateFragmentData>();
    // A plain change of this step names it, even when it also moved the
    // quick collection (deleting the quick collection, say).
    if (now->changes > before->changes && now->changes <= m_log.size()) {
        // The last change of the step gives the name: if the count went from 3 to 4, this is
        // m_log.at(3). Adds and copies share the default text.
        switch (m_log.at(now->changes - 1).op) {
        case Op::Move:
            now->info = QObject::tr("rename collection");
            break;
        case Op::Delete:
            now->info = QObject::tr("delete collection");
            break;
        default:
            now->info = QObject::tr("create collection");
            break;
        }
    } else if (now->quickCollection != before->quickCollection) {
        now->info = QObject::tr("quick collection change");
    } else if (now->smartCollections.size() != before->smartCollections.size()) {
        now->info = QObject::tr("smart collection change");
    }
}

void CollectionManager::applyUndoState()
{
    const auto* target = committed<CollectionsUndoStateFragmentData>();
    // Clamped because record() may have shortened the log since this state was saved.
    const int wanted = qBound(0, target->changes, m_log.size());
    // Backwards starts with the newest change: from 5 to 3 it undoes index 4, then 3. Forwards
    // from 3 to 5 it redoes 3, then 4. Each change thus meets the state in which it was made.
    while (m_applied > wanted)
        replay(--m_applied, true);
    while (m_applied < wanted)
        replay(m_applied++, false);
    setSmartCollections(target->smartCollections);
    // Skips a state that holds no collection path, such as a fragment never filled.
    if (target->quickCollection.schemeType() == VirtualPath::CollectionScheme)
        changeQuickCollection(target->quickCollection);
}

void CollectionManager::startSaveTimer()
{
    // A running timer is not restarted, so steady editing cannot put off the save: it comes 4 s
    // after the first unsaved change.
    if (!m_saveTimer->isActive())
        m_saveTimer->start();
}

// Adds what the file holds to the store and to the smart set. Without a file both are left as they
// are.
void CollectionManager::restoreCollections()
{
    if (!ensurePreset())
        return;
    QFile file(collectionsFilePath());
    // Never read through a link, nor as another user's file.
    if (!OwnFile::openOrSetAside(file, QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error{};
    QJsonDocument document;
    // JSON holds no raw control character but its whitespace. Qt's reader
    // takes them, and keys holding a raw NUL are then looked up otherwise
    // than once the file is saved again.
    const auto raw = std::find_if(bytes.cbegin(), bytes.cend(), [](char c) {
        // Bytes of UTF-8 text from 0x80 up are negative where char is signed; without the cast
        // they would count as control characters and good files would be refused.
        return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
    });
    if (raw != bytes.cend()) {
        // Filled in by hand so that the branch below treats the file like any other parse error.
        error.error = QJsonParseError::IllegalValue;
        error.offset = int(raw - bytes.cbegin());
    } else {
        document = QJsonDocument::fromJson(bytes, &error);
    }
    // Valid JSON with something other than an object at the top, such as an array, is refused as
    // well.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // Kept aside, so that the next save does not replace it unread.
        const QString keptAs = collectionsFilePath() + QStringLiteral(".damaged-")
            + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        const bool kept = QFile::rename(collectionsFilePath(), keptAs);
        LogToConsole(QStringLiteral("CollectionManager: the collections file %1 cannot be read (%2); %3")
                         .arg(collectionsFilePath(), error.errorString(),
                              kept ? QStringLiteral("it was kept as ") + keptAs : QStringLiteral("it could not be moved aside")));
        // Loading happens in the constructor, when nobody can have connected to the signal yet.
        // The queued call sends it from the event loop, and is dropped if this object is gone by
        // then.
        if (kept)
            QMetaObject::invokeMethod(this, [this, keptAs] { emit collectionsFileDamaged(keptAs); }, Qt::QueuedConnection);
        return;
    }
    const QJsonObject root = document.object();
    for (const QJsonValue& entry : root.value(QStringLiteral("collections")).toArray()) {
        if (!entry.isArray())
            continue;
        QStringList levels;
        for (const QJsonValue& level : entry.toArray()) {
            // Anything but a string gives an empty text and is left out, so ["Trips", "", "Rome"]
            // becomes Trips > Rome.
            const QString text = level.toString();
            if (!text.isEmpty())
                levels << text;
        }
        if (levels.isEmpty())
            continue;
        // A level may come out empty once sanitised (";" alone, say).
        const VirtualPath path(VirtualPath::CollectionScheme, levels);
        if (!path.isEmpty() && !path.fragments().contains(QString()))
            Store::addVirtualPath(path, kPresetId);
    }
    for (const QJsonValue& entry : root.value(QStringLiteral("smartCollections")).toArray()) {
        if (!entry.isString())
            continue;
        const VirtualPath path(entry.toString());
        // An entry that no longer parses into a valid query is dropped here and is missing from
        // the next save.
        if (isSmart(path))
            m_smartCollections.insert(path);
    }
}

// Writes the whole current state each time, so a retry also saves what was changed after the
// failed attempt. Both timers and the destructor end up here.
bool CollectionManager::persistCollections()
{
    QJsonArray plain;
    for (const VirtualPath& path : Store::paths(VirtualPath::CollectionScheme, kPresetId))
        plain.append(QJsonArray::fromStringList(path.fragments()));
    QJsonArray smart;
    for (const VirtualPath& path : m_smartCollections)
        smart.append(path.toString());
    QJsonObject root;
    root.insert(QStringLiteral("collections"), plain);
    root.insert(QStringLiteral("smartCollections"), smart);
    CheckedSaveFile file(collectionsFilePath());
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Compact);
    // A write or commit that fails (a full disk) keeps the file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        notWritten(file.errorString());
        return false;
    }
    // A running retry timer means that the last attempt failed; the first success ends the series
    // and is logged once.
    if (m_retryTimer->isActive()) {
        m_retryTimer->stop();
        LogToConsole(QStringLiteral("CollectionManager: the collections file %1 is written again").arg(collectionsFilePath()));
    }
    return true;
}

// The running retry timer doubles as the mark that the failure was already announced, so the log
// and the signal get one message per series of failures.
void CollectionManager::notWritten(const QString& error)
{
    // Said once until it is written; tried again until then.
    if (m_retryTimer->isActive())
        return;
    m_retryTimer->start();
    // Listeners get this text where there is one and the file's own error otherwise; the log takes
    // the file's error in either case.
    QString why = OutputFailure::text(0, collectionsFilePath());
    if (why.isEmpty())
        why = error;
    LogToConsole(QStringLiteral("CollectionManager: the collections file %1 was not written: %2; it is tried again "
                                "every %3 s")
                     .arg(collectionsFilePath(), error)
                     .arg(kRetryMs / 1000));
    emit collectionsFileNotWritten(collectionsFilePath(), why);
}

void CollectionManager::restoreQuickCollection()
{
    SharedSettings settings;
    const QStringList levels = settings.value(QStringLiteral("CollectionManager/QuickCollection")).toStringList();
    // Assigned without a signal. Settings with no levels lead to the default, which must have been
    // set before.
    m_quickCollection = levels.isEmpty() ? m_defaultQuickCollection : VirtualPath(VirtualPath::CollectionScheme, levels);
}

void CollectionManager::saveQuickCollection()
{
    SharedSettings settings;
    // Stores only the levels, not the scheme; restoreQuickCollection() puts the collection scheme
    // back.
    settings.setValue(QStringLiteral("CollectionManager/QuickCollection"), m_quickCollection.fragments());
}
