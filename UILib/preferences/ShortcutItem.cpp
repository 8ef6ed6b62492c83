/*
 * Builds and edits a tree in which a node owns its children through raw pointers and keeps a back
 * pointer to its parent. A caller takes a position from lowerBound and hands it to insertChild;
 * category lookup depends on the sorted order this gives. Destroying a node removes it from its
 * parent and destroys everything below it.
 */
#include "ShortcutItem.h"

#include <algorithm>

ShortcutItem::ShortcutItem(const QString& identifier, const QString& text, bool category, ShortcutItem* parent)
    : identifier_(identifier), text_(text), category_(category), parent_(parent)
{
}

ShortcutItem::~ShortcutItem()
{
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    // The child's parent_ is cleared first, since its destructor would otherwise erase from
    // children_ while this loop is running over it.
    for (ShortcutItem* child : children_) {
        child->parent_ = nullptr;
        delete child;
    }
}

ShortcutItem* ShortcutItem::child(int row) const
{
    return row >= 0 && row < childCount() ? children_[size_t(row)] : nullptr;
}

int ShortcutItem::row() const
{
    if (!parent_)
        return 0;
    const auto& siblings = parent_->children_;
    return int(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

int ShortcutItem::lowerBound(const QString& text) const
{
    const auto it = std::lower_bound(children_.begin(), children_.end(), text, [](ShortcutItem* item, const QString& t) {
        return QString::localeAwareCompare(item->text_, t) < 0;
    });
    return int(it - children_.begin());
}

ShortcutItem* ShortcutItem::findCategory(const QString& name) const
{
    // An action of the same text may sort beside the category.
    for (int i = lowerBound(name); i < childCount(); ++i) {
        ShortcutItem* item = children_[size_t(i)];
        if (QString::localeAwareCompare(item->text_, name) != 0)
            break;
        // localeAwareCompare may call two different strings equal, so the identifier, which for a
        // category is its exact name, decides.
        if (item->category_ && item->identifier_ == name)
            return item;
    }
    return nullptr;
}

ShortcutItem* ShortcutItem::findOrAddCategory(const QString& name)
{
    if (ShortcutItem* found = findCategory(name))
        return found;
    return insertChild(lowerBound(name), name, name, true);
}

ShortcutItem* ShortcutItem::insertChild(int position, const QString& identifier, const QString& text, bool category)
{
    // The range is checked but not the sort order: a position that does not come from lowerBound
    // can break later searches.
    if (position < 0 || position > childCount())
        return nullptr;
    auto* item = new ShortcutItem(identifier, text, category, this);
    children_.insert(children_.begin() + position, item);
    return item;
}

ShortcutItem* ShortcutItem::takeChild(int position)
{
    ShortcutItem* item = child(position);
    if (item) {
        children_.erase(children_.begin() + position);
        item->parent_ = nullptr;
    }
    return item;
}
