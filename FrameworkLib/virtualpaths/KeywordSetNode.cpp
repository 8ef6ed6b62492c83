/*
 * Holds the tree structure behind the keyword panel and answers the model's questions about one
 * node. Children are kept twice: m_children gives the row order, and m_byName finds the first
 * child of a name without a scan. Every change of a child's name or place must update both, which
 * setName, insertChild and takeChild do through rememberName and forgetName. Nodes send no
 * signals; announcing changes to views is left to the caller.
 */
#include "KeywordSetNode.h"

#include <QCoreApplication>

KeywordSetNode::KeywordSetNode(int kind, const QString& name)
    : m_kind(kind)
    , m_name(name)
    , m_keyword(VirtualPath::UnknownScheme, VirtualPath::Fragments())
{
}

KeywordSetNode::~KeywordSetNode()
{
    qDeleteAll(m_children);
}

// The parent files the node by name, so the old entry must go while m_name still holds the old
// name, and the new one is made after the change.
void KeywordSetNode::setName(const QString& name)
{
    KeywordSetNode* parent = m_parent;
    if (parent)
        parent->forgetName(this);
    m_name = name;
    if (parent)
        parent->rememberName(this);
}

void KeywordSetNode::setKeyword(const VirtualPath& keyword)
{
    m_keyword = keyword;
    const VirtualPath::Fragments levels = keyword.fragments();
    // An empty path has no last level, so the node keeps its name.
    if (!levels.isEmpty())
        setName(levels.last());
}

void KeywordSetNode::appendChild(KeywordSetNode* child)
{
    insertChild(m_children.size(), child);
}

void KeywordSetNode::insertChild(int row, KeywordSetNode* child)
{
    child->m_parent = this;
    m_children.insert(row, child);
    // A child added at the end cannot precede a sibling of the same name, so an existing entry
    // stays right and no scan is needed. This keeps building long lists quick.
    if (row == m_children.size() - 1) {
        if (!m_byName.contains(child->m_name))
            m_byName.insert(child->m_name, child);
    } else {
        rememberName(child);
    }
}

// A row out of range gives null. The node's parent is cleared, so its later deletion leaves this
// node alone.
KeywordSetNode* KeywordSetNode::takeChild(int row)
{
    if (row < 0 || row >= m_children.size())
        return nullptr;
    KeywordSetNode* child = m_children.takeAt(row);
    forgetName(child);
    child->m_parent = nullptr;
    return child;
}

int KeywordSetNode::rowOf(const KeywordSetNode* child) const
{
    // A linear search; -1 when the node is not a child of this one.
    return m_children.indexOf(const_cast<KeywordSetNode*>(child));
}

int KeywordSetNode::indexOfChild(const QString& name) const
{
    const KeywordSetNode* found = m_byName.value(name);
    return found ? rowOf(found) : -1;
}

void KeywordSetNode::rememberName(KeywordSetNode* child)
{
    // The entry is the first child of that name in row order.
    for (KeywordSetNode* each : qAsConst(m_children)) {
        if (each->m_name == child->m_name) {
            m_byName.insert(child->m_name, each);
            return;
        }
    }
}

void KeywordSetNode::forgetName(KeywordSetNode* child)
{
    // If another sibling holds the entry, this child was not the first of its name and nothing
    // changes.
    if (m_byName.value(child->m_name) != child)
        return;
    m_byName.remove(child->m_name);
    for (KeywordSetNode* each : qAsConst(m_children)) {
        // setName calls this while the child is still in the list, so it must be skipped or it
        // would be filed again under its old name.
        if (each != child && each->m_name == child->m_name) {
            m_byName.insert(each->m_name, each);
            return;
        }
    }
}

QVariant KeywordSetNode::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        // The default set's id stays the same in every language.
        if (m_kind == SetKind && m_name == QLatin1String("Default"))
            return QCoreApplication::translate("KeywordManager", "Default");
        return m_name;
    case Qt::EditRole:
        return m_name;
    case KindRole:
        return m_kind;
    case KeywordRole:
        // Nodes without a path, such as sets and the Recent and All branches, offer their name
        // read as a keyword instead.
        if (!m_keyword.isEmpty())
            return QVariant::fromValue(m_keyword);
        return QVariant::fromValue(VirtualPath::fromDisplayString(m_name, VirtualPath::KeywordScheme));
    case MarkedRole:
        return m_marked;
    default:
        return QVariant();
    }
}

bool KeywordSetNode::setData(const QVariant& value, int role)
{
    // MarkedRole is Qt::UserRole + 3, that is 256 + 3 = 259.
    if (role != MarkedRole)
        return false;
    m_marked = value.toBool();
    return true;
}

Qt::ItemFlags KeywordSetNode::flags() const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    // Keywords are enabled but not selectable; only the branches can be selected.
    if (m_kind == RecentKind || m_kind == AllKind || m_kind == SetKind)
        flags |= Qt::ItemIsSelectable;
    return flags;
}
