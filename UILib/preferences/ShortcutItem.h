#pragma once

#include <QString>

#include <vector>

// One row of the shortcut tree: a category or an action. A node owns its
// children, which stay sorted by text (locale-aware), categories and actions
// mixed.
class ShortcutItem
{
public:
    ShortcutItem() = default;
    ShortcutItem(const QString& identifier, const QString& text, bool category, ShortcutItem* parent);
    ~ShortcutItem();
    ShortcutItem(const ShortcutItem&) = delete;
    ShortcutItem& operator=(const ShortcutItem&) = delete;

    QString identifier() const { return identifier_; }
    QString text() const { return text_; }
    bool isCategory() const { return category_; }
    ShortcutItem* parent() const { return parent_; }
    int childCount() const { return int(children_.size()); }
    ShortcutItem* child(int row) const;
    // The position among the parent's children; 0 for the root.
    int row() const;

    // The first child whose text does not sort below the text.
    int lowerBound(const QString& text) const;
    ShortcutItem* findCategory(const QString& name) const;
    ShortcutItem* findOrAddCategory(const QString& name);
    // Null, inserting nothing, for a position outside 0..childCount().
    ShortcutItem* insertChild(int position, const QString& identifier, const QString& text, bool category);
    // Detaches the child without destroying it.
    ShortcutItem* takeChild(int position);

private:
    QString identifier_;
    QString text_;
    bool category_ = false;
    ShortcutItem* parent_ = nullptr;
    std::vector<ShortcutItem*> children_;
};
