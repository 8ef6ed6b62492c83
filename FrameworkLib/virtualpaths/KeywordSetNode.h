#pragma once

#include "VirtualPath.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QVariant>

// One node of the keyword panel's tree: the invisible root, the "Recent" and
// "All" branches, a keyword set, or a keyword under its parent keywords. A
// node owns its children; the model owns the root.
class KeywordSetNode : public QObject
{
public:
    enum Kind { RootKind = 0, RecentKind = 1, AllKind = 2, SetKind = 3, KeywordKind = 4 };
    enum Role { KindRole = Qt::UserRole + 1, KeywordRole = Qt::UserRole + 2, MarkedRole = Qt::UserRole + 3 };

    explicit KeywordSetNode(int kind, const QString& name = QString());
    ~KeywordSetNode() override;

    int kind() const { return m_kind; }
    QString name() const { return m_name; }
    void setName(const QString& name);
    VirtualPath keyword() const { return m_keyword; }
    // Also names the node after the path's last level.
    void setKeyword(const VirtualPath& keyword);

    KeywordSetNode* parentNode() const { return m_parent; }
    void appendChild(KeywordSetNode* child);
    void insertChild(int row, KeywordSetNode* child);
    // The child leaves this node; the caller owns it.
    KeywordSetNode* takeChild(int row);
    int childCount() const { return m_children.size(); }
    KeywordSetNode* child(int row) const { return m_children.value(row); }
    int rowOf(const KeywordSetNode* child) const;
    // The first child named exactly so, -1 when none.
    int indexOfChild(const QString& name) const;
    // The same node, without its row.
    KeywordSetNode* childNamed(const QString& name) const { return m_byName.value(name); }

    bool isExplicit() const { return m_explicit; }
    void setExplicit(bool isExplicit) { m_explicit = isExplicit; }
    bool isMarked() const { return m_marked; }

    QVariant data(int role) const;
    bool setData(const QVariant& value, int role);
    Qt::ItemFlags flags() const;

private:
    void rememberName(KeywordSetNode* child);
    void forgetName(KeywordSetNode* child);

    int m_kind;
    QString m_name;
    VirtualPath m_keyword;
    KeywordSetNode* m_parent = nullptr;
    QList<KeywordSetNode*> m_children;
    // The first child of each name: keyword levels are looked up by name
    // while the tree is built, so a lookup must not scan siblings.
    QHash<QString, KeywordSetNode*> m_byName;
    bool m_explicit = false;
    bool m_marked = false;
};
