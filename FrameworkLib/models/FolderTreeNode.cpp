/*
 * Implements the nodes that the folder model shows as rows. A node's kind follows from its parent,
 * volume and virtual path, so moving a node can change what it is. Name lookup is a binary search
 * and relies on children being inserted at insertPosition(); only the root's children are
 * unsorted. Paths are put together on demand by walking up the parent links.
 */
#include "FolderTreeNode.h"

#include "VolumeInfo.h"
#include "StringUtils.h"
#include "Util.h"

#include <QDebug>
#include <QDir>

#include <algorithm>

namespace {

// Ignores case on purpose, so that lower_bound stops at the first of the names that differ only in
// case. It must agree with the first comparison in nameLess().
bool caseInsensitiveLess(const FolderTreeNode* node, const QString& name)
{
    return bf_pathicmp(node->name(), name, Qt::CaseInsensitive) < 0;
}

} // namespace

// Sets only the link upwards. The parent does not list the node until insertChild() or
// insertChildAt() is called.
FolderTreeNode::FolderTreeNode(const QString& name, FolderTreeNode* parent)
    : name_(name)
    , parent_(parent)
{
}

// Does not take the node out of its parent's list, so a node in the tree must go through
// takeChild() before it is deleted. The VolumeInfo is not deleted here.
FolderTreeNode::~FolderTreeNode()
{
    clearChildren();
}

Qt::CaseSensitivity FolderTreeNode::folderCaseSensitivity()
{
#if defined(Q_OS_MACOS) || defined(Q_OS_WIN)
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

// Searches the parent's list, so the cost grows with the number of siblings.
int FolderTreeNode::row() const
{
    return parent_ ? parent_->children_.indexOf(const_cast<FolderTreeNode*>(this)) : -1;
}

// The flag is set even for an invalid path; such a node still counts as a Collection.
void FolderTreeNode::setVirtualPath(const VirtualPath& path)
{
    virtualPath_ = path;
    hasVirtualPath_ = true;
}

bool FolderTreeNode::anyPendingDelete() const
{
    if (pendingDelete_)
        return true;
    return std::any_of(children_.begin(), children_.end(), [](const FolderTreeNode* c) { return c->anyPendingDelete(); });
}

// The order of the tests matters. A node without parent is Root whatever else it carries, so a
// node just taken out of the tree loses its kind. A folder is a RootFolder only directly below a
// volume.
FolderNodeKind FolderTreeNode::kind() const
{
    if (!parent_)
        return Root;
    if (volume_)
        return Volume;
    if (hasVirtualPath_) {
        if (virtualPath_.isValid() && virtualPath_.data().kind() == VirtualPath::Data::QueryData)
            return SmartCollection;
        return Collection;
    }
    return parent_->volume_ ? RootFolder : Subfolder;
}

bool FolderTreeNode::isFolder() const
{
    const FolderNodeKind k = kind();
    return k == RootFolder || k == Subfolder;
}

bool FolderTreeNode::isCollection() const
{
    const FolderNodeKind k = kind();
    return k == Collection || k == SmartCollection;
}

// Each tie passes to a finer comparison, and only identical names remain equal after the last one.
// This gives siblings a definite order.
bool FolderTreeNode::nameLess(const QString& a, const QString& b)
{
    int r = bf_pathicmp(a, b, Qt::CaseInsensitive);
    if (r == 0)
        r = bf_pathicmp(a, b, Qt::CaseSensitive);
    if (r == 0)
        r = QString::compare(a, b, Qt::CaseSensitive);
    return r < 0;
}

// The root's children are in no order and need the linear search. Below it, `cs` picks within the
// run of names equal but for case: a case-sensitive search for "photos" may have to step over
// "Photos" first.
FolderTreeNode* FolderTreeNode::findChild(const QString& name, Qt::CaseSensitivity cs) const
{
    if (!parent_) {
        for (FolderTreeNode* c : children_) {
            if (QString::compare(c->name_, name, cs) == 0)
                return c;
        }
        return nullptr;
    }
    // Names equal but for case form one run in the sorted list.
    auto it = std::lower_bound(children_.begin(), children_.end(), name, caseInsensitiveLess);
    for (; it != children_.end() && bf_pathicmp((*it)->name_, name, Qt::CaseInsensitive) == 0; ++it) {
        if (QString::compare((*it)->name_, name, cs) == 0)
            return *it;
    }
    return nullptr;
}

// An empty list answers this node itself, so callers that must not hit their starting point check
// for it beforehand.
FolderTreeNode* FolderTreeNode::findDescendant(const QStringList& names, Qt::CaseSensitivity cs) const
{
    const FolderTreeNode* node = this;
    for (const QString& name : names) {
        node = node->findChild(name, cs);
        if (!node)
            return nullptr;
    }
    return const_cast<FolderTreeNode*>(node);
}

int FolderTreeNode::insertPosition(const QString& name) const
{
    if (!parent_)
        return children_.size();
    auto it = std::lower_bound(children_.begin(), children_.end(), name,
                               [](const FolderTreeNode* c, const QString& n) { return nameLess(c->name_, n); });
    return int(it - children_.begin());
}

int FolderTreeNode::insertChild(FolderTreeNode* child)
{
    const int row = insertPosition(child->name_);
    insertChildAt(row, child);
    return row;
}

// Trusts the caller with the row; a wrong one breaks the binary search in findChild(). The child
// must have left its former parent, or both would delete it.
void FolderTreeNode::insertChildAt(int row, FolderTreeNode* child)
{
    child->parent_ = this;
    children_.insert(row, child);
}

// The caller owns the node from here on. A row out of range gives null.
FolderTreeNode* FolderTreeNode::takeChild(int row)
{
    if (row < 0 || row >= children_.size())
        return nullptr;
    FolderTreeNode* c = children_.takeAt(row);
    c->parent_ = nullptr;
    return c;
}

void FolderTreeNode::clearChildren()
{
    // The list is emptied first, so it never holds pointers to deleted nodes.
    const QList<FolderTreeNode*> old = children_;
    children_.clear();
    qDeleteAll(old);
}

QString FolderTreeNode::fullPath(const QString& extra) const
{
    const FolderNodeKind k = kind();
    if (k == Volume)
        return name_;
    if (k == Collection || k == SmartCollection)
        return virtualPath_.toString();
    if (k == Root)
        return QString();

    QStringList names;
    if (!extra.isEmpty())
        names.prepend(extra);
    const FolderTreeNode* node = this;
    // Stops at the root folder, whose name is a whole path and not a single component. It is added
    // after the loop.
    for (; node && node->parent_ && !node->parent_->volume_; node = node->parent_)
        names.prepend(node->name_);
    if (node)
        names.prepend(node->name_);

    QString first = QDir::fromNativeSeparators(names.takeFirst());
    QString result;
    // Root folder "/" with DCIM gives "/DCIM"; joining it like the others would give "//DCIM". In
    // the other branch "/media/card/" loses its last slash first and gives "/media/card/DCIM".
    if (first == QLatin1String("/")) {
        result = QStringLiteral("/") + names.join(QLatin1Char('/'));
    } else {
        while (first.size() > 1 && first.endsWith(QLatin1Char('/')))
            first.chop(1);
        names.prepend(first);
        result = names.join(QLatin1Char('/'));
    }
    return QDir::fromNativeSeparators(result);
}

// For a folder the directory tested is its root folder, not the folder itself. Collections and the
// root always count as writable.
bool FolderTreeNode::isWritable() const
{
    switch (kind()) {
    case RootFolder:
    case Subfolder:
        return isOnReadyVolume() && isDirectoryWritable(QDir(rootFolder()->fullPath()));
    case Volume:
        return volume_->isMounted() && volume_->isReady() && !volume_->isReadOnly();
    default:
        return true;
    }
}

// In a branch without a volume this ends at the topmost node, so callers must still check the
// parent.
const FolderTreeNode* FolderTreeNode::rootFolder() const
{
    const FolderTreeNode* node = this;
    while (node->parent_ && !node->parent_->volume_)
        node = node->parent_;
    return node;
}

bool FolderTreeNode::isOnReadyVolume() const
{
    if (kind() != RootFolder && kind() != Subfolder)
        return false;
    const FolderTreeNode* top = rootFolder();
    const VolumeInfo* v = top->parent_ ? top->parent_->volume_ : nullptr;
    return v && v->isMounted() && v->isReady();
}

// Starts with the node itself, so it also works for a volume. Collections have no volume above
// them and answer false.
bool FolderTreeNode::isOnReadOnlyVolume() const
{
    for (const FolderTreeNode* node = this; node; node = node->parent_) {
        if (node->kind() == Volume)
            return node->volume_ && node->volume_->isReadOnly();
    }
    return false;
}

bool FolderTreeNode::needsFetch(int depth) const
{
    if (!fetchable_)
        return false;
    if (lastScanned_.isNull())
        return true;
    // Whole seconds are compared: a difference of 4 still counts as fresh, 5 asks for a new scan.
    if (lastScanned_.secsTo(QDateTime::currentDateTime()) > 4)
        return true;
    if (depth <= 0)
        return false;
    // Depth 1 looks at the direct children, depth 2 also at theirs. A node that is not fetchable
    // has already ended the search above.
    return std::any_of(children_.begin(), children_.end(), [depth](const FolderTreeNode* c) { return c->needsFetch(depth - 1); });
}

void FolderTreeNode::markStale()
{
    if (lastScanned_.isNull())
        return;
    lastScanned_ = QDateTime();
    for (FolderTreeNode* c : children_)
        c->markStale();
}

// Builds the path from the node's present name, so setName() must come first. Below A/B, a node
// named C gets A/B/C and its child D gets A/B/C/D. A smart collection keeps its query data, which
// child() alone would not be given.
void FolderTreeNode::updateCollectionPath(const VirtualPath& parentPath)
{
    if (kind() == SmartCollection) {
        setVirtualPath(VirtualPath(parentPath.schemeType(), parentPath.fragments() << name_, virtualPath_.data()));
        return;
    }
    setVirtualPath(parentPath.child(name_));
    for (FolderTreeNode* c : children_)
        c->updateCollectionPath(virtualPath_);
}

// Stops at the first pair out of order. Two identical names fail as well, since nameLess() must
// hold strictly between neighbours. It suits only nodes below the root, whose own children are not
// sorted.
bool FolderTreeNode::checkChildOrder() const
{
    QString previous;
    for (const FolderTreeNode* c : children_) {
        if (bf_pathicmp(c->name_, previous, Qt::CaseInsensitive) < 0 || (!previous.isNull() && !nameLess(previous, c->name_))) {
            QStringList names;
            for (const FolderTreeNode* n : children_)
                names << n->name_;
            qDebug() << ">>>>>>>>>>>>>>>>>>>>>" << previous << c->name_ << "<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<";
            qDebug() << "Name:" << name_ << "Full path:" << fullPath() << "\n\rSubfolders:" << names;
            return false;
        }
        previous = c->name_;
    }
    return true;
}
