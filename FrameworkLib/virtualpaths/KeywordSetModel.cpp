/*
 * Presents a tree of KeywordSetNode objects to Qt views and keeps it in step with keyword changes.
 * An index carries its node as internal pointer; nodeOf and indexOfNode translate between the two,
 * and the invisible root stands for the invalid index. Changes to keywords go through
 * insertKeywordAt and removeKeywordAt, which work on one branch and announce each row they add or
 * remove. The slots and set functions mainly choose the branch. Rows must change between the
 * matching begin and end calls, or views and persistent indexes lose track of the nodes.
 */
#include "KeywordSetModel.h"

#include "KeywordSetNode.h"

#include <QCoreApplication>

// The append order must match m_recentRow and m_allRow, from which recentIndex and allIndex are
// built. Sets are appended after these two, so both rows stay fixed. No row signals are needed, as
// no view can be attached yet.
KeywordSetModel::KeywordSetModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_root(new KeywordSetNode(KeywordSetNode::RootKind))
    , m_recentNode(new KeywordSetNode(KeywordSetNode::RecentKind,
                                      QCoreApplication::translate("KeywordSetNode", "Recent")))
    , m_allNode(new KeywordSetNode(KeywordSetNode::AllKind, QCoreApplication::translate("KeywordSetNode", "All")))
{
    m_root->appendChild(m_recentNode);
    m_root->appendChild(m_allNode);
}

KeywordSetModel::~KeywordSetModel()
{
    // Deletes the whole tree, since each node deletes its children.
    delete m_root;
}

// An invalid index means the root, as Qt asks for top rows with an invalid parent. Functions that
// must not act on the root test isValid first.
KeywordSetNode* KeywordSetModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<KeywordSetNode*>(index.internalPointer()) : m_root;
}

// Views must never see an index for the root, so it maps to the invalid one, as do null and a node
// without a parent.
QModelIndex KeywordSetModel::indexOfNode(KeywordSetNode* node) const
{
    if (!node || node == m_root || !node->parentNode())
        return QModelIndex();
    return createIndex(node->parentNode()->rowOf(node), 0, node);
}

QModelIndex KeywordSetModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || !hasIndex(row, column, parent))
        return QModelIndex();
    KeywordSetNode* node = nodeOf(parent);
    if (row >= node->childCount())
        return QModelIndex();
    return createIndex(row, column, node->child(row));
}

QModelIndex KeywordSetModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    KeywordSetNode* parentNode = nodeOf(index)->parentNode();
    // A node whose parent has no parent is a top branch: its parent is the root, which is reported
    // as an invalid index.
    if (!parentNode || !parentNode->parentNode())
        return QModelIndex();
    return createIndex(parentNode->parentNode()->rowOf(parentNode), 0, parentNode);
}

int KeywordSetModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return nodeOf(parent)->childCount();
}

int KeywordSetModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant KeywordSetModel::data(const QModelIndex& index, int role) const
{
    return index.isValid() ? nodeOf(index)->data(role) : QVariant();
}

bool KeywordSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    // The node accepts only MarkedRole. Other roles go to the base class, which changes nothing
    // and returns false, so no dataChanged is sent for them.
    if (!nodeOf(index)->setData(value, role))
        return QAbstractItemModel::setData(index, value, role);
    emit dataChanged(index, index, { role });
    return true;
}

Qt::ItemFlags KeywordSetModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? nodeOf(index)->flags() : Qt::NoItemFlags;
}

// Walks down one level at a time by hash lookup. The node found may be a mere parent, so a result
// does not prove that the keyword is explicit.
KeywordSetNode* KeywordSetModel::findKeyword(KeywordSetNode* branch, const VirtualPath& keyword)
{
    const VirtualPath::Fragments levels = keyword.fragments();
    if (!branch || levels.isEmpty())
        return nullptr;
    KeywordSetNode* node = branch;
    for (const QString& level : levels) {
        node = node->childNamed(level);
        if (!node)
            return nullptr;
    }
    return node;
}

// Creates the missing levels on the way down and marks only the last as explicit. Animals/Cat in
// an empty branch gives Animals, not explicit, and below it Cat, explicit. Inserting it again adds
// no rows.
void KeywordSetModel::insertKeywordAt(KeywordSetNode* branch, const VirtualPath& keyword)
{
    const VirtualPath::Fragments levels = keyword.fragments();
    if (!branch || levels.isEmpty())
        return;
    KeywordSetNode* node = branch;
    VirtualPath prefix(VirtualPath::KeywordScheme, VirtualPath::Fragments());
    for (const QString& level : levels) {
        prefix = prefix.child(level);
        KeywordSetNode* child = node->childNamed(level);
        if (!child) {
            child = new KeywordSetNode(KeywordSetNode::KeywordKind);
            // Set before the node is appended, because this also gives the node its name and the
            // parent files its children by name.
            child->setKeyword(prefix);
            const int row = node->childCount();
            beginInsertRows(indexOfNode(node), row, row);
            node->appendChild(child);
            endInsertRows();
        }
        node = child;
    }
    node->setExplicit(true);
}

// Clears the mark of being explicit, then removes upwards while a node is neither explicit nor a
// parent. Removing Animals/Cat also removes Animals if nothing else needs it; removing Animals
// while Cat is below it deletes no row.
void KeywordSetModel::removeKeywordAt(KeywordSetNode* branch, const VirtualPath& keyword)
{
    KeywordSetNode* node = findKeyword(branch, keyword);
    if (!node)
        return;
    node->setExplicit(false);
    // The test of the kind ends the climb at the branch, so an emptied set, Recent or All stays in
    // the tree.
    while (node->kind() == KeywordSetNode::KeywordKind && !node->isExplicit() && node->childCount() == 0) {
        KeywordSetNode* parentNode = node->parentNode();
        const int row = parentNode->rowOf(node);
        beginRemoveRows(indexOfNode(parentNode), row, row);
        delete parentNode->takeChild(row);
        endRemoveRows();
        node = parentNode;
    }
}

// Depth first, so a parent precedes its children. Nodes that only lead to deeper keywords are
// passed through but not listed.
VirtualPathList KeywordSetModel::explicitKeywords(const KeywordSetNode* node)
{
    VirtualPathList out;
    if (!node)
        return out;
    if (node->isExplicit())
        out << node->keyword();
    for (int row = 0; row < node->childCount(); ++row)
        out << explicitKeywords(node->child(row));
    return out;
}

// Applies only the difference, so nodes that stay keep their mark and views keep their expansion.
// Going from A, B to B, C removes A, leaves B alone and appends C. m_recents must be updated last,
// as it is the base for the comparison.
void KeywordSetModel::setRecents(VirtualPathList recents)
{
    const VirtualPathSet next(recents.cbegin(), recents.cend());
    const VirtualPathSet previous(m_recents.cbegin(), m_recents.cend());
    for (const VirtualPath& keyword : qAsConst(m_recents)) {
        if (!next.contains(keyword))
            removeKeywordAt(m_recentNode, keyword);
    }
    for (const VirtualPath& keyword : qAsConst(recents)) {
        if (!previous.contains(keyword))
            insertKeywordAt(m_recentNode, keyword);
    }
    m_recents = recents;
}

// Rebuilds the branch from nothing, unlike setRecents, so marks under All are lost.
void KeywordSetModel::setAllKeywords(VirtualPathList allKeywords)
{
    // Without this test an empty branch would announce the range 0 to -1, which beginRemoveRows
    // does not accept.
    if (m_allNode->childCount() > 0) {
        beginRemoveRows(allIndex(), 0, m_allNode->childCount() - 1);
        // Taken from the end, so no remaining child has to shift.
        while (m_allNode->childCount() > 0)
            delete m_allNode->takeChild(m_allNode->childCount() - 1);
        endRemoveRows();
    }
    for (const VirtualPath& keyword : qAsConst(allKeywords))
        insertKeywordAt(m_allNode, keyword);
}

void KeywordSetModel::keywordAdded(VirtualPath keyword)
{
    insertKeywordAt(m_allNode, keyword);
}

void KeywordSetModel::keywordRemoved(VirtualPath keyword)
{
    removeKeywordAt(m_allNode, keyword);
}

void KeywordSetModel::moveKeywordsIn(KeywordSetNode* branch, const VirtualPath& from, const VirtualPath& to)
{
    KeywordSetNode* node = findKeyword(branch, from);
    if (!node)
        return;
    // Makes the moved node part of the list below even when it was only a parent until now.
    node->setExplicit(true);
    // Collected before the loop, because the removals may delete node and the nodes under it.
    const VirtualPathList moved = explicitKeywords(node);
    for (const VirtualPath& keyword : moved) {
        removeKeywordAt(branch, keyword);
        insertKeywordAt(branch, keyword.rebased(from, to));
    }
}

void KeywordSetModel::keywordMoved(VirtualPath from, VirtualPath to)
{
    moveKeywordsIn(m_allNode, from, to);
}

// Affects one set only. For an unknown name firstSet gives null, which findKeyword turns into no
// change.
void KeywordSetModel::keywordRenamed(VirtualPath from, VirtualPath to, QString setName)
{
    moveKeywordsIn(firstSet(setName), from, to);
}

KeywordSetNode* KeywordSetModel::firstSet(const QString& name) const
{
    for (int row = 0; row < m_root->childCount(); ++row) {
        KeywordSetNode* node = m_root->child(row);
        // Testing the kind keeps a set that is named like the Recent or All branch apart from that
        // branch, which a lookup by name alone would not do.
        if (node->kind() == KeywordSetNode::SetKind && node->name() == name)
            return node;
    }
    return nullptr;
}

KeywordSetNode* KeywordSetModel::setNode(const QString& name)
{
    if (KeywordSetNode* found = firstSet(name))
        return found;
    auto* node = new KeywordSetNode(KeywordSetNode::SetKind, name);
    const int row = m_root->childCount();
    beginInsertRows(QModelIndex(), row, row);
    m_root->appendChild(node);
    endInsertRows();
    return node;
}

void KeywordSetModel::insertKeyword(const VirtualPath& keyword, const QString& setName)
{
    // Makes the set when it does not exist yet; removeKeyword looks it up with firstSet instead,
    // so removing never creates one.
    insertKeywordAt(setNode(setName), keyword);
}

void KeywordSetModel::removeKeyword(const VirtualPath& keyword, const QString& setName)
{
    removeKeywordAt(firstSet(setName), keyword);
}

void KeywordSetModel::removeSet(const QString& name)
{
    KeywordSetNode* node = firstSet(name);
    if (!node)
        return;
    const int row = m_root->rowOf(node);
    beginRemoveRows(QModelIndex(), row, row);
    // takeChild hands over ownership, so the node has to be deleted here; its keywords go with it.
    delete m_root->takeChild(row);
    endRemoveRows();
}

void KeywordSetModel::renameSet(const QString& oldName, const QString& newName)
{
    KeywordSetNode* node = firstSet(oldName);
    if (!node)
        return;
    node->setName(newName);
    const QModelIndex index = indexOfNode(node);
    emit dataChanged(index, index, { Qt::DisplayRole });
}

QStringList KeywordSetModel::setNames() const
{
    QStringList names;
    for (int row = 0; row < m_root->childCount(); ++row) {
        if (m_root->child(row)->kind() == KeywordSetNode::SetKind)
            names << m_root->child(row)->name();
    }
    return names;
}

QModelIndex KeywordSetModel::setIndex(const QString& name) const
{
    // An unknown name gives an invalid index.
    return indexOfNode(firstSet(name));
}

QModelIndex KeywordSetModel::allIndex() const
{
    return createIndex(m_allRow, 0, m_allNode);
}

QModelIndex KeywordSetModel::recentIndex() const
{
    return createIndex(m_recentRow, 0, m_recentNode);
}
