// The folder panel's commands: rename, move, copy, delete and create.

#include "FolderItemsModel.h"

#include "Analytics.h"
#include "CollectionManager.h"
#include "FileTypes.h"
#include "LogToConsole.h"
#include "MediaItemsQuery.h"
#include "FilePathString.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

void trackEvent(const QString& category, const QString& name)
{
    // The analytics object may be missing; events are then dropped and the command carries on.
    if (Analytics* analytics = Analytics::instance())
        analytics->trackEvent(category, name);
}

// Canonical when the folder exists, else cleaned; no trailing "/".
QString comparablePath(const QString& path)
{
    // canonicalFilePath resolves symbolic links, so two routes to one folder compare equal. It
    // gives an empty string for a path that does not exist, hence the fallback to a purely textual
    // clean-up.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

} // namespace

void FolderItemsModel::warn(const QString& title, const QString& text) const
{
    // The callback is optional. Without it the text is dropped, so callers must still report the
    // refusal through their return value.
    if (prompts_.warn)
        prompts_.warn(title, text);
}

QString FolderItemsModel::folderNameProblem(const QString& name)
{
    // Trimming serves this test only: " a " passes and is used with its spaces.
    if (name.trimmed().isEmpty())
        return tr("A folder name must contain at least one character");
    // These two names stand for the folder itself and its parent, so they could not create or name
    // a new entry. Longer runs such as "..." pass.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return tr("A folder cannot be named '%1'").arg(name);
    // The backslash is refused on every platform, not just where it separates paths. A tab (0x09)
    // is refused as a control character, while a space (0x20) is the first code that passes.
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return tr("A folder name cannot contain / or control characters");
    }
    return QString();
}

bool FolderItemsModel::isBadCollectionName(const QString& name)
{
    // Static, so the pattern is built once. A blank name counts as bad too, which spares callers a
    // separate check.
    static const QRegularExpression reserved(QStringLiteral("[|;]"));
    return name.trimmed().isEmpty() || name.contains(reserved);
}

bool FolderItemsModel::canDrop(const FolderTreeNode* source, int action, const FolderTreeNode* target) const
{
    // Action 0 is a copy and 1 a move, as transferItem passes them. The null checks here also
    // cover callers that hand over nodes without testing them.
    if (!target || !source || action > 1 || action < 0)
        return false;
    // The target's kind must be exactly Collection, so a SmartCollection node never receives
    // another collection.
    if (source->isCollection())
        return target->kind() == Collection;
    // This only keeps folders out of collections. transferItem still has to check that both nodes
    // are folders.
    return !target->isCollection();
}

bool FolderItemsModel::isAncestorOrSelf(const QModelIndex& a, const QModelIndex& b) const
{
    // Climbs from b towards the top, starting with b itself, so equal indexes count. An invalid a
    // is never found, because the loop ends before comparing an invalid index.
    for (QModelIndex i = b; i.isValid(); i = i.model()->parent(i)) {
        if (i == a)
            return true;
    }
    return false;
}

bool FolderItemsModel::renameItem(const QModelIndex& index, const QString& newName)
{
    FolderTreeNode* node = nodeForIndex(index);
    if (!index.isValid() || !node)
        return false;
    switch (node->kind()) {
    case Collection:
    case SmartCollection:
        // Without fragments there is no last name to replace.
        if (node->virtualPath().fragments().isEmpty())
            return false;
        if (isBadCollectionName(newName)) {
            warn(tr("Invalid Rename Command"), tr("A collection name cannot contain | or ;"));
            return false;
        }
        if (node->parent()->findChild(newName, Qt::CaseSensitive)) {
            warn(tr("Invalid Rename Command"), tr("A collection with that name already exists"));
            return false;
        }
        // The tree is not changed here. It follows once the manager reports the move, so true
        // means only that the request went out.
        emit requestMoveCollection(node->virtualPath(), node->virtualPath().parent().child(newName));
        return true;
    case RootFolder:
    case Subfolder: {
        const QString problem = folderNameProblem(newName);
        if (!problem.isEmpty()) {
            warn(tr("Rename Failed"), problem);
            return false;
        }
        // True only if the callback exists and reports success; a missing callback fails without a
        // warning.
        return fileOperations_.renameFolder && fileOperations_.renameFolder(node->fullPath(), newName);
    }
    default:
        return false;
    }
}

bool FolderItemsModel::refuseOwnSubfolder(const QModelIndex& source, const QModelIndex& target, const QString& title,
                                          const QString& text)
{
    // The walk up the tree is cheap and also catches dropping an item onto itself. It works for
    // collections and folders alike.
    bool inside = isAncestorOrSelf(source, target);
    // The same folder may also be reached through another (nested) root
    // folder, so the paths decide too.
    const FolderTreeNode* s = nodeForIndex(source);
    const FolderTreeNode* t = nodeForIndex(target);
    if (!inside && s && t && s->isFolder() && t->isFolder()) {
        const QString from = comparablePath(s->fullPath());
        const QString to = comparablePath(t->fullPath());
        const Qt::CaseSensitivity cs = FolderTreeNode::folderCaseSensitivity();
        // Equality needs its own test beside the prefix test. A bare prefix would also hit
        // siblings, as "/p/Trip" begins "/p/Trips", hence the toFolderPath form. The case rule is
        // that of the file system.
        inside = QString::compare(from, to, cs) == 0 || to.startsWith(toFolderPath(from), cs);
    }
    // True means refused and already reported, so the caller just returns.
    if (inside)
        warn(title, text);
    return inside;
}

bool FolderItemsModel::transferItem(const QModelIndex& source, const QModelIndex& target, bool move)
{
    const QString title = move ? tr("Invalid Move Command") : tr("Invalid Copy Command");
    if (refuseOwnSubfolder(source, target, title,
                           move ? tr("Cannot move a folder into its own subfolder") : tr("Cannot copy a folder into its own subfolder")))
        return false;
    FolderTreeNode* s = nodeForIndex(source);
    FolderTreeNode* t = nodeForIndex(target);
    // Also rejects null nodes, so s and t may be used freely below.
    if (!canDrop(s, move ? 1 : 0, t))
        return false;
    if (s->isCollection()) {
        if (s->virtualPath().fragments().isEmpty())
            return false;
        // Applies to copies as well as moves. Dropping a collection on its present parent finds
        // the collection itself and is refused; a copy beside the original goes through
        // duplicateCollection.
        if (t->findChild(s->name(), Qt::CaseInsensitive)) {
            warn(title, tr("A collection with that name already exists"));
            return false;
        }
        // The item keeps its own last fragment: B from A/B dropped on C becomes C/B.
        const VirtualPath to = t->virtualPath().child(s->virtualPath().fragments().last());
        if (move)
            emit requestMoveCollection(s->virtualPath(), to);
        else
            emit requestCopyCollection(s->virtualPath(), to);
        return true;
    }
    if (!s->isFolder() || !t->isFolder())
        return false;
    // Both paths are taken before the signal, and the nodes are not used after it, so slots that
    // change the tree cannot upset the rest.
    const QString from = s->fullPath();
    const QString to = t->fullPath();
    // Edits held back would otherwise be written under the old paths.
    emit flushChangesForFolder(from);
    // A signal returns nothing, so flushPoolChanges leaves its answer in this member. It has to
    // run before emit returns. The member starts out true, so without a pool to flush the transfer
    // goes ahead.
    if (!poolChangesWritten_) {
        warn(move ? tr("Folder Move Failed") : tr("Folder Copy Failed"),
             tr("The catalog's pending changes could not be written first. Try again in a moment."));
        return false;
    }
    // Recorded before the operation runs, so failed attempts count too.
    trackEvent(QStringLiteral("Filesystem"), move ? QStringLiteral("Folder Move") : QStringLiteral("Folder Copy"));
    return fileOperations_.moveFolder && fileOperations_.moveFolder(from, to, move);
}

bool FolderItemsModel::moveItem(const QModelIndex& source, const QModelIndex& target)
{
    return transferItem(source, target, true);
}

bool FolderItemsModel::copyItem(const QModelIndex& source, const QModelIndex& target)
{
    return transferItem(source, target, false);
}

QString FolderItemsModel::deleteQuestionText(const FolderTreeNode* node) const
{
    QString text = tr("Deleting Folder\nAre you sure you want to move '%1' to the Trash?").arg(QFileInfo(node->name()).fileName());
    const QDir dir(node->fullPath());
    // Lists direct children only, hidden ones included; nothing below them is counted, which is
    // why the text says they may contain other files.
    QStringList subfolders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    // Subfolders with these two names are left out of the count. A folder holding nothing else
    // gets the short question, as if it were empty.
    subfolders.removeOne(QStringLiteral("Brackenfold"));
    subfolders.removeOne(QStringLiteral("Lumivane Software"));
    int images = 0;
    int others = 0;
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
        // Any nonzero file type counts as an image here.
        if (fileTypeForPath(file.filePath()) != 0)
            ++images;
        else
            ++others;
    }
    if (subfolders.isEmpty() && images == 0 && others == 0)
        return text;
    // The image line appears even when its count is zero, the other two only when theirs is not. A
    // folder with just two subfolders reports 0 images and 2 subfolders.
    text += QStringLiteral("\n") + tr("It contains:") + QStringLiteral("\n") + tr("%n image(s)", nullptr, images) + QStringLiteral("\n");
    if (others > 0)
        text += tr("%n file(s) of other kinds", nullptr, others) + QStringLiteral("\n");
    if (!subfolders.isEmpty())
        text += tr("%n subfolder(s) which may contain other files", nullptr, subfolders.size()) + QStringLiteral("\n");
    return text;
}

bool FolderItemsModel::deleteItem(const QModelIndex& index)
{
    // One deletion at a time: the question runs an event loop, in which a second delete command
    // could arrive.
    if (!index.isValid() || root_.anyPendingDelete())
        return false;
    const QPersistentModelIndex kept(index);
    FolderTreeNode* node = nodeForIndex(index);
    if (!node)
        return false;
    FolderPrompts::DeleteQuestion question;
    if (node->isFolder()) {
        question.title = tr("Confirm Move to Trash");
        question.text = deleteQuestionText(node);
        question.acceptText = tr("Move to Trash");
        question.isFolder = true;
    } else if (node->isCollection()) {
        if (node->virtualPath().fragments().isEmpty())
            return false;
        question.title = tr("Confirm Delete");
        question.text = tr("Deleting Collection\n\nAre you sure you want to delete '%1'?").arg(node->name());
        question.acceptText = tr("Delete");
    } else {
        return false;
    }
    // Checked before the node is marked, so a missing callback cannot leave the pending flag set.
    if (!prompts_.confirmDelete)
        return false;

    // Set and refreshed before the question so that views can show the item as pending. The flag
    // also makes the guard at the top work.
    node->setPendingDelete(true);
    refreshItem(index);
    const FolderPrompts::DeleteAnswer answer = prompts_.confirmDelete(question);
    // The box runs an event loop: scans may have removed the node meanwhile.
    if (!kept.isValid())
        return false;
    // The node is looked up again from the persistent index, since the old pointer may no longer
    // be valid.
    node = nodeForIndex(kept);
    node->setPendingDelete(false);
    refreshItem(kept);
    const QString path = node->fullPath();

    if (answer == FolderPrompts::Reveal) {
        if (prompts_.reveal)
            prompts_.reveal(path);
        else
            LogToConsole(QStringLiteral("FolderItemsModel: nothing can show %1 in the file manager").arg(path));
        return false;
    }
    // Only an explicit acceptance goes further; closing the question in any other way leaves
    // everything as it was.
    if (answer != FolderPrompts::Accept)
        return false;
    if (node->isCollection()) {
        // The node stays until the manager reports the removal to onCollectionRemoved.
        emit requestDeleteCollection(node->virtualPath());
        return false;
    }
    if (!fileOperations_.moveFolderToTrash)
        return false;
    // A root folder leaves the library only once its folder is in the trash.
    QPointer<FolderItemsModel> self(this);
    // The answer may come after the model is gone, so the callback holds a QPointer, which turns
    // null then. The path is captured by value because the node may not last either.
    fileOperations_.moveFolderToTrash(path, [self, path](bool moved) {
        if (self)
            self->onTrashDone(path, moved);
    });
    return false;
}

void FolderItemsModel::onTrashDone(const QString& path, bool moved)
{
    if (!moved) {
        LogToConsole(QStringLiteral("FolderItemsModel::deleteItem: could not move '%1' to the trash").arg(path));
        warn(tr("Move to Trash Failed"), tr("Could not move '%1' to the Trash.").arg(QFileInfo(path).fileName()));
        return;
    }
    // Takes the same route as an outside notice of a deleted folder. On failure the tree is left
    // untouched.
    updateDeletedFolder(path);
}

bool FolderItemsModel::createSubfolder(const QModelIndex& parent, const QString& name)
{
    const FolderTreeNode* node = nodeForIndex(parent);
    if (!parent.isValid() || !node || !node->isFolder())
        return false;
    const QString problem = folderNameProblem(name);
    if (!problem.isEmpty()) {
        warn(tr("New Folder Failed"), problem);
        return false;
    }
    const QString parentPath = node->fullPath();
    QStringList refusal;
    if (!fileOperations_.createFolder || !fileOperations_.createFolder(parentPath, name, refusal)) {
        // On failure the callback may fill in a title and a text, in that order. With any other
        // number of strings the refusal stays silent.
        if (refusal.size() == 2)
            warn(refusal[0], refusal[1]);
        return false;
    }
    // No node is inserted here; the queued update brings the new folder into the tree.
    queueFolderUpdate(node->fullPath(name), Refresh);
    return true;
}

bool FolderItemsModel::createCollection(const QModelIndex& parent, const QString& name)
{
    const FolderTreeNode* node = nodeForIndex(parent);
    if (!node || node->kind() != Collection)
        return false;
    if (isBadCollectionName(name)) {
        warn(tr("Invalid Collection Name"), tr("A collection name cannot contain | or ;"));
        return false;
    }
    const VirtualPath collection = node->virtualPath().child(name);
    // The manager decides when there is one. Without it the parent's child nodes are searched,
    // ignoring case.
    const bool exists = collectionManager_ ? collectionManager_->containsCollection(collection)
                                           : node->findChild(name, Qt::CaseInsensitive) != nullptr;
    if (exists) {
        warn(tr("Already Exists"), tr("A collection with that name already exists"));
        return false;
    }
    emit requestAddCollection(collection);
    return true;
}

bool FolderItemsModel::createSmartCollection(const QModelIndex& parent, const MediaItemsQuery& query)
{
    const FolderTreeNode* node = parent.isValid() ? nodeForIndex(parent) : nullptr;
    if (!node || node->kind() != Collection)
        return false;
    // The name becomes a fragment of the encoded path: its reserved
    // characters would cut the path and lose the query.
    if (isBadCollectionName(query.name())) {
        warn(tr("Invalid Collection Name"), tr("A collection name cannot contain | or ;"));
        return false;
    }
    const VirtualPath parentPath = node->virtualPath();
    // The new path combines the parent's scheme, the parent's fragments followed by the query's
    // name, and the query itself as the data part.
    emit requestAddCollection(VirtualPath(parentPath.schemeType(), parentPath.fragments() << query.name(), query.toVirtualPath().data()));
    return true;
}

QString FolderItemsModel::duplicateName(const QString& name, const std::function<bool(const QString&)>& taken)
{
    static const QRegularExpression copied(QStringLiteral("^(.*) copy(| (\\d+))$"));
    QString base = name;
    qint64 n = 1;
    const QRegularExpressionMatch m = copied.match(name);
    if (m.hasMatch()) {
        base = m.captured(1);
        // "Trip copy 2" gives base "Trip" and n = 3. "Trip copy" keeps n = 1, so the next free
        // name is searched from the start. The lower bound of 2 makes "Trip copy 1" continue at 3,
        // as does a number too long to convert, which reads as 0.
        if (!m.captured(2).isEmpty())
            n = std::max<qint64>(m.captured(3).toLongLong(), 2) + 1;
    }
    const QString copy = tr(" copy");
    // The number 1 is never written out: n = 1 gives "Trip copy", n = 2 "Trip copy 2". The loop
    // has no other end, so `taken` must return false for some candidate.
    for (;; ++n) {
        const QString candidate = n == 1 ? QStringLiteral("%1%2").arg(base, copy) : QStringLiteral("%1%2 %3").arg(base, copy).arg(n);
        if (!taken(candidate))
            return candidate;
    }
}

bool FolderItemsModel::duplicateCollection(const QModelIndex& index)
{
    const FolderTreeNode* node = nodeForIndex(index);
    if (!index.isValid() || !node || !node->isCollection() || node->virtualPath().fragments().isEmpty())
        return false;
    const FolderTreeNode* parent = node->parent();
    // Siblings are compared without case: for "Trip" beside an existing "trip copy" the result is
    // "Trip copy 2".
    const QString name = duplicateName(node->name(), [parent](const QString& n) { return parent->findChild(n, Qt::CaseInsensitive) != nullptr; });
    emit requestCopyCollection(node->virtualPath(), node->virtualPath().parent().child(name));
    return true;
}
