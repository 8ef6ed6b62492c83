/*
 * Carries out keyword edits and keeps the keyword sets, the recents and the autocomplete list in
 * step with the keyword pool. Deletes and moves are requests: the pool returns an id and answers
 * later by signal, and the slots then update the models and recents and record the undo step if
 * the id is still pending. Additions and set edits are recorded as soon as they are made. An undo
 * step holds the changed keywords and a snapshot of the sets. Changed sets go to a file after a
 * short delay, the recents to the settings on destruction.
 */
#include "KeywordManager.h"

#include "Analytics.h"
#include "KeywordSetModel.h"
#include "KeywordSetProxyModel.h"
#include "KeywordsPool.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "OwnFile.h"
#include "SharedSettings.h"
#include "SortedListItemModel.h"
#include "VirtualPathsPoolPrivate.h"

#include <QCompleter>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QTimer>

#include <algorithm>

namespace {

using Fragment = KeywordManager::KeywordsUndoStateFragmentData;
constexpr VirtualPath::SchemeType kKeywords = VirtualPath::KeywordScheme;

VirtualPathList listOf(const VirtualPathSet& set)
{
    return VirtualPathList(set.cbegin(), set.cend());
}

// The named keyword sets; the all-paths preset is no set.
QList<VirtualPathsPreset> keywordSets()
{
    QList<VirtualPathsPreset> sets = VirtualPathsPoolPrivate::presets(kKeywords);
    sets.erase(std::remove_if(sets.begin(), sets.end(), [](const VirtualPathsPreset& set) { return set.id().isEmpty(); }),
               sets.end());
    return sets;
}

bool samePaths(const QList<VirtualPath>& a, const QList<VirtualPath>& b)
{
    return a == b;
}

} // namespace

QString KeywordManager::KeywordsUndoStateFragmentData::debugText() const
{
    return UndoStateFragmentData::debugText() + QStringLiteral("[ Added: ; Deleted: ; Moved: ; Presets:  ]");
}

// Copies by the derived type, so that a copy made through the base class keeps the keyword
// changes, the image members and the set snapshot.
UndoStateFragmentData* KeywordManager::KeywordsUndoStateFragmentData::clone() const
{
    return new KeywordsUndoStateFragmentData(*this);
}

// Leaves presets alone: it is a snapshot of the sets as they stand, while the containers cleared
// here describe the changes of a step.
void KeywordManager::KeywordsUndoStateFragmentData::clear()
{
    added.clear();
    deleted.clear();
    moved.clear();
    members.clear();
}

const QString KeywordManager::kDefaultSetId = QStringLiteral("Default");

KeywordManager::KeywordManager(const QString& folder, MediaItemsModel* mediaItemsModel)
    : QObject(mediaItemsModel)
    , Undoable(new KeywordsUndoStateFragmentData)
    , m_folder(folder)
    , m_mediaItemsModel(mediaItemsModel)
    , m_pool(new KeywordsPool(this))
    , m_autocompleteModel(new SortedListItemModel(true, this))
    , m_autocompleteTimer(new QTimer(this))
    , m_keywordSetModel(new KeywordSetModel(this))
    , m_keywordSetProxyModel(nullptr)
    , m_persistTimer(new QTimer(this))
{
    // Comes first because the settings keys, the log name and the keyword-set file path are built
    // from the object name.
    setObjectName(QStringLiteral("KeywordManager"));
    {
        SharedSettings settings;
        m_logging = settings.value(objectName() + QStringLiteral("/logging"), false).toBool();
    }
    log(QStringLiteral("KeywordManager::KeywordManager: startup"));
    // Runs before the pool's signals are connected, so filling the pool from the file does not
    // start the save timer and write the same sets back.
    restoreSets();
    // Both fragments still share the initial one.
    writableCurrent<Fragment>()->presets = keywordSets();

    // Additions are collected for a second and then given to the model together, so a large import
    // does not update it keyword by keyword.
    m_autocompleteTimer->setSingleShot(true);
    m_autocompleteTimer->setInterval(1000);
    connect(m_autocompleteTimer, &QTimer::timeout, this, &KeywordManager::queueAutocompleteCommit);
    m_persistTimer->setSingleShot(true);
    m_persistTimer->setInterval(4000);
    connect(m_persistTimer, &QTimer::timeout, this, &KeywordManager::persistSets);

    // Read after restoreSets, so that keywords brought in by the sets can be included. The same
    // list fills the autocomplete model and the set model.
    const VirtualPathList all = allKeywords();
    connect(m_pool, &KeywordsPool::keywordsInserted, this, &KeywordManager::onKeywordsInserted);
    connect(m_pool, &KeywordsPool::keywordsRemoved, this, &KeywordManager::onKeywordsRemoved);
    connect(m_pool, &KeywordsPool::keywordsRenamed, this, &KeywordManager::onKeywordsRenamed);
    connect(m_pool, &KeywordsPool::keywordsAdded, this, &KeywordManager::onKeywordsAdded);
    connect(m_pool, &KeywordsPool::keywordDeleted, this, &KeywordManager::onKeywordDeleted);
    connect(m_pool, &KeywordsPool::keywordMoved, this, &KeywordManager::onKeywordMoved);
    // Failures reach the user and end the request's wait.
    connect(m_pool, &KeywordsPool::keywordDeleteFailed, this, &KeywordManager::onKeywordDeleteFailed);
    connect(m_pool, &KeywordsPool::keywordMoveFailed, this, &KeywordManager::onKeywordMoveFailed);
    connect(m_pool, &KeywordsPool::keywordEditOfClosedCatalog, this, &KeywordManager::onKeywordEditOfClosedCatalog);
    connect(m_pool, &VirtualPathsPool::virtualPathItemsTaken, this, &KeywordManager::onKeywordItemsTaken);
    connect(m_pool, &VirtualPathsPool::virtualPathMembersRestored, this, &KeywordManager::onMembersRestored);
    connect(m_pool, &VirtualPathsPool::virtualPathMembersRestoreFailed, this, &KeywordManager::onMembersRestoreFailed);
    connect(m_pool, &KeywordsPool::keywordPresetInserted, this, &KeywordManager::onPresetInserted);
    connect(m_pool, &KeywordsPool::keywordPresetRemoved, this, &KeywordManager::onPresetRemoved);
    connect(m_pool, &KeywordsPool::keywordPresetRenamed, this, &KeywordManager::onPresetRenamed);

    QStringList texts;
    for (const VirtualPath& keyword : all)
        texts << autocompleteText(keyword);
    m_autocompleteModel->setList(texts);

    connect(this, &KeywordManager::keywordAdded, this, &KeywordManager::queueAutocompleteAdd);
    connect(this, &KeywordManager::keywordRemoved, this, &KeywordManager::queueAutocompleteRemove);
    connect(this, &KeywordManager::keywordMoved, this, &KeywordManager::queueAutocompleteMove);
    connect(this, &KeywordManager::recentsChanged, m_keywordSetModel, &KeywordSetModel::setRecents);

    m_keywordSetModel->setAllKeywords(all);
    connect(this, &KeywordManager::keywordAdded, m_keywordSetModel, &KeywordSetModel::keywordAdded);
    connect(this, &KeywordManager::keywordRemoved, m_keywordSetModel, &KeywordSetModel::keywordRemoved);
    connect(this, &KeywordManager::keywordMoved, m_keywordSetModel, &KeywordSetModel::keywordMoved);
    m_keywordSetProxyModel = new KeywordSetProxyModel(m_keywordSetModel);
    // Comes last because it emits recentsChanged, which has to find the set model already
    // connected.
    restoreRecents();
}

KeywordManager::~KeywordManager()
{
    // The recents are written here without a check for changes, while the sets are written only if
    // a save is still waiting. Without that, a set edited less than four seconds before shutdown
    // would be lost with the timer.
    saveRecents();
    if (m_persistTimer->isActive()) {
        m_persistTimer->stop();
        persistSets();
    }
    log(QStringLiteral("KeywordManager::~KeywordManager: shutdown"));
}

// --- log ---------------------------------------------------------------

void KeywordManager::log(const QString& message)
{
    if (!m_logging)
        return;
    const QString path = QDir(m_folder).absoluteFilePath(objectName() + QStringLiteral(".log"));
    QFile file(path);
    if (OwnFile::openOrSetAside(file, QIODevice::Append | QIODevice::Text)) {
        const QString line = QStringLiteral("[%1] %2\n")
                                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz")),
                                      message);
        file.write(line.toUtf8());
        file.close();
    }
    // The size is checked after the write. Past 1 MiB the log becomes the .bak file and an empty
    // one takes its place, so one older part is kept at most.
    if (QFileInfo(path).size() > 1048576) {
        const QString backup = path + QStringLiteral(".bak");
        // QFile::rename does not overwrite, so the previous backup has to go first.
        if (QFile::exists(backup))
            QFile::remove(backup);
        QFile::rename(path, backup);
        QFile empty(path);
        if (OwnFile::openOrSetAside(empty, QIODevice::WriteOnly))
            empty.close();
    }
}

// --- keywords ----------------------------------------------------------

QString KeywordManager::defaultSetName() const
{
    return kDefaultSetId;
}

// Adds the keywords that the default set lacks and returns just those the pool accepted. No undo
// step is recorded here, which lets applyUndoState use it as well as createKeywords.
VirtualPathSet KeywordManager::createMissingKeywords(const VirtualPathSet& keywords)
{
    VirtualPathSet added;
    if (keywords.isEmpty())
        return added;
    const VirtualPathsPreset set = findOrCreateKeywordSet(defaultSetName());
    // A set that could not be found or made comes back as a default-constructed preset, which is
    // told apart by its scheme.
    if (set.scheme() != kKeywords)
        return added;
    for (const VirtualPath& keyword : keywords) {
        if (set.contains(keyword))
            continue;
        // The path the pool returns goes into the result, not the one passed in, so that the undo
        // step names the keyword as it was stored.
        const VirtualPath stored = VirtualPathsPoolPrivate::addVirtualPath(keyword, set.id());
        if (stored.isValid())
            added.insert(stored);
    }
    return added;
}

void KeywordManager::createKeywords(const VirtualPathSet& keywords)
{
    // If the keywords were all present the set is empty, and recordKeywordChange then makes no
    // undo step.
    recordKeywordChange(AddKeywords, createMissingKeywords(keywords));
}

void KeywordManager::moveKeyword(const VirtualPath& from, const VirtualPath& to)
{
    // A keyword the pool does not hold can still be among the recents, so only those follow the
    // move, and no undo step is made.
    if (!containsKeyword(from)) {
        rebaseRecents(from, to);
        return;
    }
    // Nothing is recorded yet. The id marks the move as the user's own, and onKeywordMoved makes
    // the undo step when the answer arrives. The id is stored after the call returns, so the
    // answer must come later than that.
    const QUuid request = m_pool->moveVirtualPath(from, to);
    if (!request.isNull())
        m_pendingRequests.insert(request);
}

// Works like moveKeyword: the undo step waits for onKeywordDeleted, and an unknown keyword is
// ignored.
void KeywordManager::deleteKeyword(const VirtualPath& keyword)
{
    if (!containsKeyword(keyword))
        return;
    const QUuid request = m_pool->deleteVirtualPath(keyword);
    if (!request.isNull())
        m_pendingRequests.insert(request);
}

// Asks the preset of all paths, so a keyword that belongs to no named set is found too.
bool KeywordManager::containsKeyword(const VirtualPath& keyword) const
{
    return VirtualPathsPoolPrivate::contains(keyword, VirtualPathsPoolPrivate::allPathsPresetId());
}

// Looks up the stored form of each path. Inputs that resolve to the same stored path merge, so the
// result can be smaller than the input.
VirtualPathSet KeywordManager::canonicalKeywordPaths(const VirtualPathSet& keywords) const
{
    VirtualPathSet out;
    for (const VirtualPath& keyword : keywords)
        out.insert(VirtualPathsPoolPrivate::storedPath(keyword, VirtualPathsPoolPrivate::allPathsPresetId(), keyword));
    return out;
}

VirtualPathList KeywordManager::allKeywords() const
{
    return VirtualPathsPoolPrivate::paths(kKeywords, VirtualPathsPoolPrivate::allPathsPresetId());
}

// --- keyword sets ------------------------------------------------------

VirtualPathsPreset KeywordManager::findOrCreateKeywordSet(const QString& name, bool* created)
{
    // Set before the first return, so that the caller's flag is defined on failure too.
    if (created)
        *created = false;
    // The empty id belongs to the preset of all paths, so it cannot name a set.
    if (name.isEmpty())
        return VirtualPathsPreset();
    const VirtualPathsPreset existing = VirtualPathsPoolPrivate::preset(kKeywords, name);
    if (existing.scheme() == kKeywords)
        return existing;
    const VirtualPathsPreset fresh(kKeywords, name);
    if (!VirtualPathsPoolPrivate::insertPreset(fresh))
        return VirtualPathsPreset();
    if (created)
        *created = true;
    return fresh;
}

// Does the work of addKeywordsToSet without an undo step and returns the keywords that were new to
// the set. An empty keyword list returns early and does not create the set.
VirtualPathSet KeywordManager::addKeywordsToSetQuietly(const VirtualPathSet& keywords, const QString& name,
                                                       bool* created)
{
    VirtualPathSet added;
    // Needed in addition to the reset in findOrCreateKeywordSet, which is not reached when the
    // keyword list is empty.
    if (created)
        *created = false;
    if (keywords.isEmpty())
        return added;
    const VirtualPathsPreset set = findOrCreateKeywordSet(name, created);
    if (set.scheme() != kKeywords)
        return added;
    for (const VirtualPath& keyword : keywords) {
        if (set.contains(keyword))
            continue;
        const VirtualPath stored = VirtualPathsPoolPrivate::addVirtualPath(keyword, name);
        if (stored.isValid())
            added.insert(stored);
    }
    return added;
}

void KeywordManager::addKeywordsToSet(const VirtualPathSet& keywords, const QString& name)
{
    addKeywordsToSetQuietly(keywords, name);
    // Recorded even if no keyword was new. The step stores a snapshot of the sets, so it needs no
    // list of what was added.
    recordKeywordSetChange(AddKeywordsToSet, name);
}

void KeywordManager::removeKeywordFromSet(const VirtualPath& keyword, const QString& name)
{
    // Only a removal that the pool confirms becomes an undo step, so removing an absent keyword
    // leaves the history as it was.
    if (!name.isEmpty() && VirtualPathsPoolPrivate::removeVirtualPath(keyword, name))
        recordKeywordSetChange(DeleteKeywordsFromSet, name);
}

void KeywordManager::addKeywordSet(const QString& name)
{
    bool created = false;
    findOrCreateKeywordSet(name, &created);
    if (created)
        recordKeywordSetChange(AddSet, name);
}

void KeywordManager::deleteKeywordSet(const QString& name)
{
    if (!name.isEmpty() && containsKeywordSet(name) && VirtualPathsPoolPrivate::removePreset(kKeywords, name))
        recordKeywordSetChange(DeleteSet, name);
}

void KeywordManager::renameKeywordSet(const QString& oldName, const QString& newName)
{
    // A new name that is already a set is refused, so two sets are not merged by a rename. This
    // also stops the renaming of an existing set to its own name.
    if (oldName.isEmpty() || newName.isEmpty() || containsKeywordSet(newName))
        return;
    if (VirtualPathsPoolPrivate::changePresetId(kKeywords, oldName, newName))
        recordKeywordSetChange(RenameSet, oldName);
}

bool KeywordManager::containsKeywordSet(const QString& name) const
{
    // The lookup gives back a preset even for an unknown name; its scheme shows whether a keyword
    // set was found.
    return !name.isEmpty() && VirtualPathsPoolPrivate::preset(kKeywords, name).scheme() == kKeywords;
}

VirtualPathSet KeywordManager::keywordsOfSet(const QString& name) const
{
    if (!containsKeywordSet(name))
        return VirtualPathSet();
    const VirtualPathList paths = VirtualPathsPoolPrivate::preset(kKeywords, name).paths();
    return VirtualPathSet(paths.cbegin(), paths.cend());
}

// Takes the names from the set model, which the preset slots keep in step with the pool, so a
// change shows here once its signal has been handled.
QSet<QString> KeywordManager::keywordSetNames() const
{
    const QStringList names = m_keywordSetModel->setNames();
    return QSet<QString>(names.cbegin(), names.cend());
}

// --- images ------------------------------------------------------------

QModelIndexList KeywordManager::selectedIndexes() const
{
    if (!m_mediaItemsModel || !m_mediaItemsModel->selectionModel())
        return QModelIndexList();
    return m_mediaItemsModel->selectionModel()->selectedIndexes();
}

// The two lists run in parallel: values[i] is the complete new keyword set of indexes[i], not just
// the difference.
bool KeywordManager::storeItemKeywords(const QModelIndexList& indexes, const QVariantList& values)
{
    // The item model stores the sets and records the step itself.
    if (!m_mediaItemsModel) {
        LogToConsole(QStringLiteral("KeywordManager::storeItemKeywords: no item model; the keywords of %1 images "
                                    "are not stored").arg(indexes.size()));
        return false;
    }
    return m_mediaItemsModel->setItemsProperty(indexes, values, KeywordsRole);
}

// Builds the union for each image separately and hands the changed images to the item model in one
// call, so that they are stored together. Without an item model the current sets count as empty,
// and storeItemKeywords then reports the failure.
void KeywordManager::addKeywordsToImages(VirtualPathSet keywords, QModelIndexList modelIndexes)
{
    if (keywords.isEmpty())
        return;
    QModelIndexList changed;
    QVariantList values;
    for (const QModelIndex& index : qAsConst(modelIndexes)) {
        const KeywordPaths current =
            m_mediaItemsModel ? m_mediaItemsModel->data(index, KeywordsRole).value<KeywordPaths>() : KeywordPaths();
        KeywordPaths next = current;
        next.unite(keywords);
        // Only images that gain a keyword are stored. With {a, b} on the image, adding {b, c}
        // gives 3 against 2 and is stored; adding {a} stays at 2 and is skipped.
        if (next.size() > current.size()) {
            changed << index;
            values << QVariant::fromValue(next);
        }
    }
    if (!changed.isEmpty()) {
        if (Analytics* analytics = Analytics::instance())
            analytics->trackEvent(QStringLiteral("Keywords"), QStringLiteral("Images Added"));
        storeItemKeywords(changed, values);
    }
    // Done even when no image changed or none was given, because the recents follow what the user
    // picked.
    updateRecents(keywords);
}

// The counterpart of addKeywordsToImages: an image is stored only if its set shrinks. The recents
// are left alone, since taking a keyword off an image does not delete it.
void KeywordManager::removeKeywordsFromImages(VirtualPathSet keywords, QModelIndexList modelIndexes)
{
    if (keywords.isEmpty() || modelIndexes.isEmpty() || !m_mediaItemsModel)
        return;
    QModelIndexList changed;
    QVariantList values;
    for (const QModelIndex& index : qAsConst(modelIndexes)) {
        const KeywordPaths current = m_mediaItemsModel->data(index, KeywordsRole).value<KeywordPaths>();
        KeywordPaths next = current;
        next.subtract(keywords);
        if (next.size() < current.size()) {
            changed << index;
            values << QVariant::fromValue(next);
        }
    }
    if (changed.isEmpty())
        return;
    if (Analytics* analytics = Analytics::instance())
        analytics->trackEvent(QStringLiteral("Keywords"), QStringLiteral("Images Removed"));
    storeItemKeywords(changed, values);
}

void KeywordManager::addKeywordToSelectedImages(VirtualPath keyword)
{
    addKeywordsToSelectedImages({ keyword });
}

void KeywordManager::addKeywordsToSelectedImages(VirtualPathSet keywords)
{
    addKeywordsToImages(keywords, selectedIndexes());
}

void KeywordManager::addKeywordsToImage(VirtualPathSet keywords, QModelIndex modelIndex)
{
    addKeywordsToImages(keywords, { modelIndex });
}

void KeywordManager::addKeywordToImages(VirtualPath keyword, QModelIndexList modelIndexes)
{
    addKeywordsToImages({ keyword }, modelIndexes);
}

void KeywordManager::addKeywordToImage(VirtualPath keyword, QModelIndex modelIndex)
{
    addKeywordsToImages({ keyword }, { modelIndex });
}

void KeywordManager::addKeywordSetToSelectedImages(QString setName)
{
    // The images receive the set's present keywords one by one; no link to the set is stored, so
    // later edits of the set do not reach them through this call.
    if (containsKeywordSet(setName))
        addKeywordsToSelectedImages(keywordsOfSet(setName));
}

void KeywordManager::removeKeywordFromSelectedImages(VirtualPath keyword)
{
    removeKeywordsFromSelectedImages({ keyword });
}

void KeywordManager::removeKeywordsFromSelectedImages(VirtualPathSet keywords)
{
    removeKeywordsFromImages(keywords, selectedIndexes());
}

void KeywordManager::removeKeywordFromImages(VirtualPath keyword, QModelIndexList modelIndexes)
{
    removeKeywordsFromImages({ keyword }, modelIndexes);
}

void KeywordManager::removeKeywordFromImage(VirtualPath keyword, QModelIndex modelIndex)
{
    removeKeywordsFromImages({ keyword }, { modelIndex });
}

// --- undo --------------------------------------------------------------

void KeywordManager::recordKeywordChange(KeywordChangeKind kind, const VirtualPathSet& paths, const VirtualPath& from,
                                         const VirtualPathMembers& members)
{
    // Nothing changed, so there must be no empty step in the undo history.
    if (paths.isEmpty())
        return;
    // Each change is written twice: current says what was done, committed says what reverses it.
    // Adding {a} puts a into current's added and into committed's deleted, and applyUndoState
    // later carries out the committed side.
    Fragment* current = writableCurrent<Fragment>();
    Fragment* committed = writableCommitted<Fragment>();
    switch (kind) {
    case AddKeywords:
        current->added = paths;
        committed->deleted = paths;
        current->info = QObject::tr("Add keywords");
        break;
    case DeleteKeywords:
        current->deleted = paths;
        committed->added = paths;
        // The images that held the keywords go with the reversing side, so that undoing the delete
        // can put the keywords back on them.
        committed->members = members;
        current->info = QObject::tr("Delete keywords");
        break;
    case MoveKeyword: {
        // For a move, paths holds one entry, the new path; from is the old one.
        const VirtualPath to = *paths.cbegin();
        current->moved.insert(from, to);
        committed->moved.insert(to, from);
        current->info = QObject::tr("Move keyword");
        break;
    }
    default:
        return;
    }
    // Taken after the change. The committed fragment's snapshot is not touched here, so it does
    // not take on the new state of the sets.
    current->presets = keywordSets();
    emit undoableChanged(id());
}

// Set edits need no reversing lists as keyword edits do: the snapshot of the sets describes the
// whole state, and applying an earlier one undoes the step. Kinds that do not concern sets return
// before a fragment is touched.
void KeywordManager::recordKeywordSetChange(KeywordChangeKind kind, const QString& name)
{
    QString text;
    switch (kind) {
    case AddKeywordsToSet:
        text = QObject::tr("Add keywords to preset %1");
        break;
    case DeleteKeywordsFromSet:
        text = QObject::tr("Delete keywords from preset %1");
        break;
    case AddSet:
        text = QObject::tr("Add preset %1");
        break;
    case DeleteSet:
        text = QObject::tr("Delete preset %1");
        break;
    case RenameSet:
        text = QObject::tr("Rename preset %1");
        break;
    default:
        return;
    }
    Fragment* current = writableCurrent<Fragment>();
    current->info = text.arg(name);
    current->presets = keywordSets();
    emit undoableChanged(id());
}

// Carries out the committed fragment: creates its added keywords, asks for their images back,
// deletes and moves keywords, and finally sets the keyword sets to the snapshot.
void KeywordManager::applyUndoState()
{
    const Fragment* state = committed<Fragment>();
    if (!state)
        return;
    // The pool calls below can run slots that write to the fragments; the copy keeps the
    // containers being looped over unchanged.
    const Fragment copy = *state;
    // Must come first: a deleted keyword has to exist again before it can be put back on its
    // images.
    createMissingKeywords(copy.added);
    if (!copy.members.isEmpty()) {
        // Answered later by signal. The id goes into a list of its own, so the answer is reported
        // to the user if images are missing but makes no undo step.
        const QUuid request = m_pool->restoreVirtualPathMembers(copy.members);
        if (request.isNull())
            reportMembersNotRestored(copy.members.keys(), -1);
        else
            m_restoreRequests.insert(request);
    }
    // These ids are not added to m_pendingRequests. The slots therefore still update the lists
    // when the answers come, but do not record the undo itself as a new step.
    for (const VirtualPath& keyword : copy.deleted) {
        if (containsKeyword(keyword))
            m_pool->deleteVirtualPath(keyword);
    }
    for (auto it = copy.moved.cbegin(); it != copy.moved.cend(); ++it) {
        if (containsKeyword(it.key()))
            m_pool->moveVirtualPath(it.key(), it.value());
        else
            rebaseRecents(it.key(), it.value());
    }
    // Comes after the keyword changes because createMissingKeywords puts keywords into the default
    // set; the snapshot then decides what each set holds.
    VirtualPathsPoolPrivate::setPresets(kKeywords, copy.presets);
    writableCommitted<Fragment>()->reset();
}

void KeywordManager::undoStateCommitted()
{
    // Starts the next step with a fresh fragment. This matters for moved, which
    // recordKeywordChange adds to instead of replacing, so old moves would otherwise be carried
    // along.
    writableCurrent<Fragment>()->reset();
}

// --- store and pool slots ----------------------------------------------

void KeywordManager::startPersistTimer()
{
    // A running timer is not restarted, so steady editing cannot put off the save. Changes at 0, 1
    // and 3 seconds lead to one save at 4 seconds.
    if (!m_persistTimer->isActive())
        m_persistTimer->start();
}

void KeywordManager::onKeywordsInserted(QUuid, VirtualPathList vps, VirtualPathsPresetId presetId)
{
    for (const VirtualPath& path : qAsConst(vps))
        m_keywordSetModel->insertKeyword(path, presetId);
    startPersistTimer();
    log(QStringLiteral("KeywordManager::onKeywordsInserted: %1 %2").arg(presetId).arg(vps.size()));
}

void KeywordManager::onKeywordsRemoved(QUuid, VirtualPathList vps, VirtualPathsPresetId presetId)
{
    // An empty id means the preset of all paths. The signal reaches the autocomplete list and the
    // set model through the connections made in the constructor. The branch returns before the
    // timer starts, so closing a catalog does not itself cause a save of the sets.
    if (presetId.isEmpty()) {
        // Keywords of a catalog no longer open: they leave the lists, but
        // nothing was deleted, so the recents keep them.
        for (const VirtualPath& path : qAsConst(vps))
            emit keywordRemoved(path);
        log(QStringLiteral("KeywordManager::onKeywordsRemoved: %1 of the closed catalog").arg(vps.size()));
        return;
    }
    for (const VirtualPath& path : qAsConst(vps))
        m_keywordSetModel->removeKeyword(path, presetId);
    startPersistTimer();
    log(QStringLiteral("KeywordManager::onKeywordsRemoved: %1 %2").arg(presetId).arg(vps.size()));
}

void KeywordManager::onKeywordsRenamed(QUuid, QList<QPair<VirtualPath, VirtualPath>> vps, VirtualPathsPresetId presetId)
{
    for (const auto& pair : qAsConst(vps))
        m_keywordSetModel->keywordRenamed(pair.first, pair.second, presetId);
    startPersistTimer();
    log(QStringLiteral("KeywordManager::onKeywordsRenamed: %1 %2").arg(presetId).arg(vps.size()));
}

void KeywordManager::onKeywordsAdded(QUuid, VirtualPathList vps)
{
    // The signal feeds the autocomplete queue and the set model. No undo step is made here, since
    // createKeywords records its own.
    for (const VirtualPath& path : qAsConst(vps))
        emit keywordAdded(path);
}

// Updates the lists for a delete from whatever source, but records an undo step only for one that
// deleteKeyword asked for.
void KeywordManager::onKeywordDeleted(QUuid requestId, VirtualPath vp)
{
    emit keywordRemoved(vp);
    // A deleted keyword is no longer offered as a recent (picking it would make it again).
    QList<VirtualPath> kept;
    for (const VirtualPath& recent : qAsConst(m_recents)) {
        // Descendants go with the keyword: deleting Animals also drops the recent Animals > Dog.
        if (recent != vp && !vp.isAncestorOf(recent))
            kept << recent;
    }
    setRecents(kept);
    startPersistTimer();
    log(QStringLiteral("KeywordManager::onKeywordDeleted: %1").arg(vp.toString()));
    const VirtualPathMembers members = m_takenMembers.take(requestId);
    if (m_pendingRequests.remove(requestId))
        recordKeywordChange(DeleteKeywords, { vp }, VirtualPath(), members);
}

void KeywordManager::onKeywordMoved(QUuid requestId, VirtualPath from, VirtualPath to)
{
    // Listeners and recents follow the move in any case; the undo step further down is made only
    // for a request from moveKeyword.
    emit keywordMoved(from, to);
    rebaseRecents(from, to);
    startPersistTimer();
    log(QStringLiteral("KeywordManager::onKeywordMoved: %1 %2").arg(from.toString(), to.toString()));
    if (m_pendingRequests.remove(requestId))
        recordKeywordChange(MoveKeyword, { to }, from);
}

void KeywordManager::onKeywordDeleteFailed(QUuid requestId, VirtualPath vp)
{
    // The images remembered for this request are dropped first, as there is no delete left to
    // undo.
    m_takenMembers.remove(requestId);
    if (!m_pendingRequests.remove(requestId))
        return;
    const QString message = tr("The keyword %1 could not be deleted.").arg(vp.displayString());
    log(QStringLiteral("KeywordManager::onKeywordDeleteFailed: %1").arg(vp.toString()));
    emit keywordOperationFailed(message);
}

// Keeps the images that held the keyword until the delete is confirmed. The signal has to come
// before keywordDeleted, whose slot takes the entry out and puts it into the undo step.
void KeywordManager::onKeywordItemsTaken(QUuid requestId, VirtualPath, VirtualPathMembers members)
{
    if (m_pendingRequests.contains(requestId))
        m_takenMembers.insert(requestId, members);
}

void KeywordManager::onMembersRestored(QUuid requestId, VirtualPathList vps, int missing)
{
    if (!m_restoreRequests.remove(requestId))
        return;
    log(QStringLiteral("KeywordManager::onMembersRestored: %1 keywords, %2 images missing").arg(vps.size()).arg(missing));
    if (missing > 0)
        reportMembersNotRestored(vps, missing);
}

void KeywordManager::onMembersRestoreFailed(QUuid requestId, VirtualPathList vps)
{
    if (m_restoreRequests.remove(requestId))
        reportMembersNotRestored(vps, -1);
}

// missing < 0: none of the images got them back.
void KeywordManager::reportMembersNotRestored(const VirtualPathList& keywords, int missing)
{
    QStringList names;
    for (const VirtualPath& keyword : keywords)
        names << keyword.displayString();
    // The names can come from the keys of a container or from the pool; sorting gives the message
    // a steady order.
    names.sort(Qt::CaseInsensitive);
    const QString joined = names.join(QStringLiteral(", "));
    // The count is filled in by tr, which also chooses the plural form, and the names by arg. The
    // negative marker is not a count, so it needs a text of its own.
    const QString message = missing < 0
        ? tr("The keywords %1 are back, but could not be put back on the images that held them.").arg(joined)
        : tr("The keywords %1 are back; %n of the images that held them are no longer in the catalog.", nullptr, missing)
              .arg(joined);
    log(QStringLiteral("KeywordManager::reportMembersNotRestored: ") + message);
    emit keywordOperationFailed(message);
}

void KeywordManager::onKeywordMoveFailed(QUuid requestId, VirtualPath from, VirtualPath to)
{
    // Only moves asked for by moveKeyword are reported. The recents need no repair, because they
    // are changed only once a move has succeeded.
    if (!m_pendingRequests.remove(requestId))
        return;
    const QString message = tr("The keyword %1 could not be moved to %2.").arg(from.displayString(), to.displayString());
    log(QStringLiteral("KeywordManager::onKeywordMoveFailed: %1 %2").arg(from.toString(), to.toString()));
    emit keywordOperationFailed(message);
}

void KeywordManager::onKeywordEditOfClosedCatalog(QUuid requestId)
{
    // Nothing to undo or report: the lists now show another catalog.
    m_takenMembers.remove(requestId);
    if (m_pendingRequests.remove(requestId))
        log(QStringLiteral("KeywordManager::onKeywordEditOfClosedCatalog: %1").arg(requestId.toString()));
}

void KeywordManager::onPresetInserted(QUuid, VirtualPathsPresetId presetId)
{
    // The node has to exist before its keywords are inserted. A set can arrive already filled, for
    // example when an undo step puts back a deleted one.
    m_keywordSetModel->setNode(presetId);
    for (const VirtualPath& path : VirtualPathsPoolPrivate::preset(kKeywords, presetId).paths())
        m_keywordSetModel->insertKeyword(path, presetId);
    startPersistTimer();
    log(QStringLiteral("KeywordManager::onPresetInserted: %1").arg(presetId));
}

void KeywordManager::onPresetRemoved(QUuid, VirtualPathsPresetId presetId)
{
    m_keywordSetModel->removeSet(presetId);
    startPersistTimer();
    log(QStringLiteral("KeywordManager::onPresetRemoved: %1").arg(presetId));
}

void KeywordManager::onPresetRenamed(QUuid, VirtualPathsPresetId presetId, VirtualPathsPresetId oldPresetId)
{
    // The signal gives the new id first, while the model takes the old one first.
    m_keywordSetModel->renameSet(oldPresetId, presetId);
    startPersistTimer();
    log(QStringLiteral("KeywordManager::onPresetRenamed: %1 %2").arg(oldPresetId, presetId));
}

// --- keyword-set file --------------------------------------------------

QString KeywordManager::keywordSetFilePath() const
{
    return KeywordSetFile::filePath(m_folder, objectName());
}

// Fills the pool from the keyword-set file. The reader's messages are logged before the result is
// checked, so they are kept for a failed read too.
void KeywordManager::restoreSets()
{
    const QString path = keywordSetFilePath();
    log(QStringLiteral("KeywordManager::restoreSets: %1").arg(path));
    QList<KeywordSetFile::Set> sets;
    QStringList lines;
    QString error;
    const bool read = KeywordSetFile::read(path, &sets, &lines, &error);
    for (const QString& line : qAsConst(lines))
        log(QStringLiteral("KeywordManager::restoreSets: ") + line);
    if (!read) {
        LogToConsole(QStringLiteral("KeywordManager::restoreSets: ") + error);
        // Read while the manager is made: said once its listeners are there.
        const QString message = tr("The keyword sets could not be read: %1").arg(error);
        QMetaObject::invokeMethod(this, [this, message] { emit keywordOperationFailed(message); }, Qt::QueuedConnection);
        return;
    }
    for (const KeywordSetFile::Set& set : qAsConst(sets)) {
        // The set is inserted empty and then filled by name. One that the pool refuses is skipped,
        // so that it does not cost the sets after it.
        if (!VirtualPathsPoolPrivate::insertPreset(VirtualPathsPreset(kKeywords, set.name))) {
            log(QStringLiteral("KeywordManager::restoreSets: failed to insert set '%1' into keywords pool").arg(set.name));
            continue;
        }
        log(QStringLiteral("KeywordManager::restoreSets: inserted set '%1' into keywords pool").arg(set.name));
        if (!set.keywords.isEmpty())
            VirtualPathsPoolPrivate::addVirtualPaths(set.keywords, set.name);
    }
    log(QStringLiteral("KeywordManager::restoreSets: restored %1 sets").arg(keywordSets().size()));
}

// Writes the complete list of sets from the pool, not just the changed one. A failure is reported
// but not retried by a timer; the next change starts another save.
void KeywordManager::persistSets()
{
    QList<KeywordSetFile::Set> sets;
    for (const VirtualPathsPreset& preset : keywordSets())
        sets << KeywordSetFile::Set { preset.id(), preset.paths() };
    QStringList lines;
    QString error;
    const bool written = KeywordSetFile::write(keywordSetFilePath(), sets, m_logging, &lines, &error);
    for (const QString& line : qAsConst(lines))
        log(QStringLiteral("KeywordManager::persistSets: ") + line);
    if (!written) {
        LogToConsole(QStringLiteral("KeywordManager::persistSets: ") + error);
        emit keywordOperationFailed(tr("The keyword sets could not be saved: %1").arg(error));
    }
}

QByteArray KeywordManager::exportAllKeywords(bool textForm) const
{
    const VirtualPathList keywords = allKeywords();
    return textForm ? KeywordSetFile::keywordsAsText(keywords)
                    : KeywordSetFile::keywordsAsJson(tr("Exported All"), keywords);
}

QByteArray KeywordManager::exportRecentKeywords(bool textForm) const
{
    return textForm ? KeywordSetFile::keywordsAsText(m_recents)
                    : KeywordSetFile::keywordsAsJson(tr("Exported Recent"), m_recents);
}

QByteArray KeywordManager::exportKeywordSet(const QString& name, bool textForm) const
{
    // An unknown name exports as an empty keyword list, not as an error.
    const VirtualPathList keywords =
        containsKeywordSet(name) ? VirtualPathsPoolPrivate::preset(kKeywords, name).paths() : VirtualPathList();
    return textForm ? KeywordSetFile::keywordsAsText(keywords) : KeywordSetFile::keywordsAsJson(name, keywords);
}

// Importing under the name of an existing set adds to that set and removes nothing from it.
bool KeywordManager::importSet(const QString& name, const VirtualPathList& keywords)
{
    if (findOrCreateKeywordSet(name).scheme() != kKeywords)
        return false;
    if (!keywords.isEmpty())
        VirtualPathsPoolPrivate::addVirtualPaths(keywords, name);
    // Recorded, so that undoing or redoing any later step keeps the imported set.
    recordKeywordSetChange(AddKeywordsToSet, name);
    return true;
}

// Returns the name of the imported set, or an empty string on failure. The reason goes to error,
// which may be null.
QString KeywordManager::importKeywordSetJson(const QByteArray& data, QString* error)
{
    KeywordSetFile::Set set;
    QString problem;
    if (!KeywordSetFile::parseKeywordSetJson(data, &set, &problem)) {
        if (error)
            *error = problem;
        return QString();
    }
    if (!importSet(set.name, set.keywords)) {
        if (error)
            *error = tr("The keyword set %1 could not be made.").arg(set.name);
        return QString();
    }
    return set.name;
}

bool KeywordManager::importKeywordSetText(const QString& name, const QStringList& lines, QString* error)
{
    VirtualPathList keywords;
    QString problem;
    // Parsed before a set is made, so text that cannot be read does not leave an empty set behind.
    // The text form carries no name, so the caller supplies it.
    if (!KeywordSetFile::parseKeywordSetText(lines, &keywords, &problem)) {
        if (error)
            *error = problem;
        return false;
    }
    if (name.isEmpty() || !importSet(name, keywords)) {
        if (error)
            *error = tr("The keyword set %1 could not be made.").arg(name);
        return false;
    }
    return true;
}

// --- recents and completion --------------------------------------------

void KeywordManager::setRecents(const QList<VirtualPath>& recents)
{
    // An unchanged list sends no signal, so callers can pass a rebuilt list without first checking
    // whether it differs.
    if (samePaths(recents, m_recents))
        return;
    m_recents = recents;
    emit recentsChanged(m_recents);
}

// Moves the keywords to the front of the recents, in alphabetical order among themselves, and
// drops the oldest beyond MaximumRecents.
void KeywordManager::updateRecents(const VirtualPathSet& keywords)
{
    VirtualPathList sorted = listOf(keywords);
    // Sorted in descending order because prepending reverses it: cat, bee, ant ends up as ant,
    // bee, cat. The last fragment is compared, so the order goes by the keyword's own name and not
    // by its parents.
    std::sort(sorted.begin(), sorted.end(), [](const VirtualPath& a, const VirtualPath& b) {
        return QString::localeAwareCompare(a.fragments().value(a.fragments().size() - 1),
                                           b.fragments().value(b.fragments().size() - 1))
            > 0;
    });
    QList<VirtualPath> next = m_recents;
    for (const VirtualPath& keyword : qAsConst(sorted)) {
        // Case is ignored, so a keyword used with a new spelling replaces its old entry instead of
        // standing beside it.
        removeAllIgnoringCase(next, keyword);
        next.prepend(keyword);
    }
    while (next.size() > MaximumRecents)
        next.removeLast();
    setRecents(next);
}

void KeywordManager::rebaseRecents(const VirtualPath& from, const VirtualPath& to)
{
    QList<VirtualPath> next;
    for (const VirtualPath& recent : qAsConst(m_recents)) {
        const VirtualPath rebased = recent.rebased(from, to);
        // Two recents can end at the same path after the move; the first one, which is the more
        // recent, is kept.
        if (!containsIgnoringCase(next, rebased))
            next << rebased;
    }
    setRecents(next);
}

void KeywordManager::restoreRecents()
{
    SharedSettings settings;
    const QStringList texts = settings.value(objectName() + QStringLiteral("/recents")).toStringList();
    QList<VirtualPath> restored;
    for (const QString& text : texts) {
        const VirtualPath parsed = VirtualPath::fromDisplayString(text, kKeywords);
        // Looks up the pool's stored path for the parsed text, so the recents use the catalog's
        // spelling if that differs from the saved one.
        const VirtualPath keyword =
            VirtualPathsPoolPrivate::storedPath(parsed, VirtualPathsPoolPrivate::allPathsPresetId(), parsed);
        if (!keyword.isEmpty() && !containsIgnoringCase(restored, keyword))
            restored << keyword;
    }
    if (!restored.isEmpty()) {
        m_recents = restored;
        emit recentsChanged(m_recents);
    }
}

// Saved in order, latest first, and in the display form that restoreRecents parses; the two have
// to change together.
void KeywordManager::saveRecents()
{
    QStringList texts;
    for (const VirtualPath& recent : qAsConst(m_recents))
        texts << recent.displayString();
    SharedSettings settings;
    settings.setValue(objectName() + QStringLiteral("/recents"), texts);
}

// Animals with the child Dog becomes "Animals > Dog". queueAutocompleteRemove finds descendants by
// this separator, so it must be the same in both places.
QString KeywordManager::autocompleteText(const VirtualPath& keyword)
{
    return keyword.fragments().join(QStringLiteral(" > "));
}

void KeywordManager::queueAutocompleteAdd(VirtualPath keyword)
{
    // The queue is a set, so a keyword added twice before the timer fires is handed over once.
    m_autocompleteQueue.insert(autocompleteText(keyword));
    if (!m_autocompleteTimer->isActive())
        m_autocompleteTimer->start();
}

void KeywordManager::queueAutocompleteRemove(VirtualPath keyword)
{
    // The keyword's descendants go with it: they were deleted or moved too.
    const QString text = autocompleteText(keyword);
    // The separator is part of the prefix, so removing Cat takes Cat > Persian with it but leaves
    // Cattle.
    const QString below = text + QStringLiteral(" > ");
    // Texts still waiting have to go as well, or the next commit would put the removed keyword
    // back into the model.
    for (auto it = m_autocompleteQueue.begin(); it != m_autocompleteQueue.end();) {
        if (*it == text || it->startsWith(below))
            it = m_autocompleteQueue.erase(it);
        else
            ++it;
    }
    m_autocompleteModel->removeItem(text);
    // Runs from the last row to the first, so that a removal does not shift the rows still to be
    // checked.
    for (int row = m_autocompleteModel->rowCount() - 1; row >= 0; --row) {
        if (m_autocompleteModel->itemAt(row).startsWith(below))
            m_autocompleteModel->removeItem(m_autocompleteModel->itemAt(row));
    }
}

void KeywordManager::queueAutocompleteMove(VirtualPath from, VirtualPath to)
{
    // The descendants now stand under the new path.
    for (const VirtualPath& keyword : allKeywords()) {
        // The signal names only the moved keyword. Its descendants are found in the pool, which
        // already holds them under the new path, while their old texts are removed by prefix
        // below.
        if (to.isAncestorOf(keyword))
            queueAutocompleteAdd(keyword);
    }
    queueAutocompleteRemove(from);
    queueAutocompleteAdd(to);
}

void KeywordManager::queueAutocompleteCommit()
{
    m_autocompleteModel->addItems(m_autocompleteQueue);
    m_autocompleteQueue.clear();
}

// The edits share one autocomplete model, but each gets a completer and popup of its own. The
// completer is a child of the edit and is destroyed with it.
void KeywordManager::setupCompleter(QLineEdit* edit)
{
    if (!edit)
        return;
    auto* completer = new QCompleter(m_autocompleteModel, edit);
    completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Matches inside the text, so typing dog finds "Animals > Dog", where the name stands after
    // its parents.
    completer->setFilterMode(Qt::MatchContains);
    auto* popup = new QListView;
    popup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    popup->setSelectionBehavior(QAbstractItemView::SelectRows);
    popup->setSelectionMode(QAbstractItemView::SingleSelection);
    popup->setObjectName(QStringLiteral("keywordAutocompletePopup"));
    popup->setLayoutMode(QListView::Batched);
    // The completer takes ownership of the popup, which is why the view is created without a
    // parent.
    completer->setPopup(popup);
    edit->setCompleter(completer);
    connect(completer, QOverload<const QString&>::of(&QCompleter::activated), this, [edit](const QString&) {
        // The line edit puts the chosen text in on the same activation, so clearing waits until
        // control returns to the event loop. With edit as the timer's context, the call is dropped
        // if the edit is destroyed first.
        QTimer::singleShot(0, edit, [edit] { edit->setText(QString()); });
    });
}
