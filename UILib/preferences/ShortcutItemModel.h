#pragma once

#include "ShortcutItem.h"

#include <QAbstractItemModel>

class ShortcutManager;

// The registered actions as a tree of categories and actions: column 0 the
// name, column 1 the current shortcuts. Writing the shortcuts role sets an
// action's keys through the manager.
class ShortcutItemModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Roles
    {
        ShortcutIdentifierRole = Qt::UserRole + 1,
        ShortcutShortcutsRole = Qt::UserRole + 2,
        ShortcutIsCategoryRole = Qt::UserRole + 3,
    };

    ShortcutItemModel(ShortcutManager* manager, QObject* parent = nullptr);
    ~ShortcutItemModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QModelIndex indexForIdentifier(const QString& identifier) const;
    ShortcutManager* shortcutManager() const { return manager_; }

    // Six blanks between two shortcuts of one action.
    static QString separator() { return QStringLiteral("      "); }

signals:
    void aboutToReload();
    void reloaded();

private:
    void populate();
    void clearTree();
    ShortcutItem* itemOf(const QModelIndex& index) const;

    ShortcutManager* manager_;
    ShortcutItem root_;
};
