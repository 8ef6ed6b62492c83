/*
 * Presents the manager's actions as a two-column tree built from their category and description
 * properties. The tree stores names and identifiers, while key texts are read from the action at
 * each data() call, so there is no copy of them to keep in step. Indexes point at nodes below
 * root_, and the invalid index stands for root_ itself. When the manager reloads, its two signals
 * clear and refill the tree inside one model reset.
 */
#include "ShortcutItemModel.h"

#include "ShortcutManager.h"
#include "ShortcutsPreset.h"

#include <QAction>
#include <QKeySequence>

ShortcutItemModel::ShortcutItemModel(ShortcutManager* manager, QObject* parent)
    : QAbstractItemModel(parent), manager_(manager)
{
    populate();
    connect(manager_, &ShortcutManager::aboutToReload, this, [this] {
        // Sent before the reset begins, so that listeners can still read the old tree;
        // ShortcutsPreferences saves its expanded rows at this point.
        emit aboutToReload();
        beginResetModel();
        clearTree();
    });
    connect(manager_, &ShortcutManager::reloaded, this, [this] {
        populate();
        endResetModel();
        // Sent after endResetModel, when the view has dropped its old rows and can be expanded
        // again.
        emit reloaded();
    });
}

ShortcutItemModel::~ShortcutItemModel() = default;

void ShortcutItemModel::populate()
{
    if (!manager_)
        return;
    for (const QString& identifier : manager_->identifiers()) {
        QAction* action = manager_->actionForIdentifier(identifier);
        if (!action)
            continue;
        // The category list is a path from the root: with File, Export the action lands under
        // Export inside File, and missing levels are created on the way. An empty list leaves the
        // action at the top level.
        ShortcutItem* node = &root_;
        for (const QString& name : action->property("category").toStringList())
            node = node->findOrAddCategory(name);
        const QString description = action->property("description").toString();
        node->insertChild(node->lowerBound(description), identifier, description, false);
    }
}

void ShortcutItemModel::clearTree()
{
    // Each delete takes the node out of root_'s children, so counting down from the last row keeps
    // the remaining row numbers valid.
    for (int row = root_.childCount() - 1; row >= 0; --row)
        delete root_.child(row);
}

ShortcutItem* ShortcutItemModel::itemOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<ShortcutItem*>(index.internalPointer()) : const_cast<ShortcutItem*>(&root_);
}

QModelIndex ShortcutItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    ShortcutItem* child = itemOf(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex ShortcutItemModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    ShortcutItem* parentItem = itemOf(index)->parent();
    // Nodes directly below root_ are top-level rows, whose parent must be the invalid index.
    if (!parentItem || parentItem == &root_)
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int ShortcutItemModel::rowCount(const QModelIndex& parent) const
{
    return itemOf(parent)->childCount();
}

int ShortcutItemModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant ShortcutItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const ShortcutItem* item = itemOf(index);
    switch (role) {
    case ShortcutIsCategoryRole:
        return item->isCategory();
    case ShortcutIdentifierRole:
        return item->isCategory() ? QVariant() : QVariant(item->identifier());
    case Qt::DisplayRole:
        if (index.column() == 1) {
            if (item->isCategory())
                return QVariant();
            QAction* action = manager_->actionForIdentifier(item->identifier());
            if (!action)
                return QVariant();
            QStringList texts;
            for (const QKeySequence& sequence : action->shortcuts())
                texts << sequence.toString(QKeySequence::NativeText);
            return texts.join(separator());
        }
        return item->text();
    default:
        return QVariant();
    }
}

bool ShortcutItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != ShortcutShortcutsRole || itemOf(index)->isCategory())
        return false;
    // The value is a list of portable key texts. Those that parse to nothing are dropped, and a
    // list that ends up empty is still passed to the manager.
    QList<QKeySequence> sequences;
    for (const QString& text : value.toStringList()) {
        const QKeySequence sequence = ShortcutsPreset::fromPortableText(text);
        if (!sequence.isEmpty())
            sequences << sequence;
    }
    manager_->setShortcuts(itemOf(index)->identifier(), sequences);
    emit dataChanged(index, index, {ShortcutShortcutsRole, Qt::DisplayRole});
    // Column 1 shows the keys; a view may have been given column 0.
    const QModelIndex other = index.sibling(index.row(), 1 - index.column());
    emit dataChanged(other, other, {ShortcutShortcutsRole, Qt::DisplayRole});
    return true;
}

QVariant ShortcutItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Action");
    if (section == 1)
        return tr("Shortcuts");
    return QVariant();
}

QModelIndex ShortcutItemModel::indexForIdentifier(const QString& identifier) const
{
    QAction* action = manager_->actionForIdentifier(identifier);
    if (!action)
        return QModelIndex();
    const ShortcutItem* node = &root_;
    for (const QString& name : action->property("category").toStringList()) {
        // Uses findCategory, which adds nothing, so looking up an unknown path leaves the tree
        // unchanged.
        node = node->findCategory(name);
        if (!node)
            return QModelIndex();
    }
    // Siblings may share a description, so the sorted order cannot single out the action and the
    // identifiers are compared row by row.
    for (int row = 0; row < node->childCount(); ++row) {
        ShortcutItem* child = node->child(row);
        if (!child->isCategory() && child->identifier() == identifier)
            return createIndex(row, 0, child);
    }
    return QModelIndex();
}
