#pragma once

#include "VirtualPath.h"

#include <QAbstractItemModel>

class KeywordSetNode;

// The keyword panel's tree: "Recent" (row 0), "All" (row 1), then one branch
// per keyword set in the order they were made. Inside a branch every keyword
// stands under its parent keywords; parents that exist only to lead to deeper
// keywords are not explicit, and go when the last keyword under them goes.
class KeywordSetModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit KeywordSetModel(QObject* parent = nullptr);
    ~KeywordSetModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Role 259 (the mark) changes the mark and tells the views.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The first set branch of that name, made at the end when there is none.
    KeywordSetNode* setNode(const QString& name);
    void insertKeyword(const VirtualPath& keyword, const QString& setName);
    void removeKeyword(const VirtualPath& keyword, const QString& setName);
    void removeSet(const QString& name);
    void renameSet(const QString& oldName, const QString& newName);
    QStringList setNames() const;
    QModelIndex setIndex(const QString& name) const;
    QModelIndex allIndex() const;
    QModelIndex recentIndex() const;

    // The explicit keywords under a node, the node first, in row order.
    static VirtualPathList explicitKeywords(const KeywordSetNode* node);
    // The node of a keyword in a branch, by exact level names; null when absent.
    static KeywordSetNode* findKeyword(KeywordSetNode* branch, const VirtualPath& keyword);

public slots:
    void setRecents(VirtualPathList recents);
    void setAllKeywords(VirtualPathList allKeywords);
    void keywordAdded(VirtualPath keyword);
    void keywordRemoved(VirtualPath keyword);
    void keywordMoved(VirtualPath from, VirtualPath to);
    void keywordRenamed(VirtualPath from, VirtualPath to, QString setName);

private:
    QModelIndex indexOfNode(KeywordSetNode* node) const;
    KeywordSetNode* nodeOf(const QModelIndex& index) const;
    KeywordSetNode* firstSet(const QString& name) const;
    void insertKeywordAt(KeywordSetNode* branch, const VirtualPath& keyword);
    void removeKeywordAt(KeywordSetNode* branch, const VirtualPath& keyword);
    void moveKeywordsIn(KeywordSetNode* branch, const VirtualPath& from, const VirtualPath& to);

    KeywordSetNode* m_root;
    KeywordSetNode* m_recentNode;
    int m_recentRow = 0;
    VirtualPathList m_recents;
    KeywordSetNode* m_allNode;
    int m_allRow = 1;
};
