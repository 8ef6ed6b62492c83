/*
 * Keeps the children of a tree node in sorted order and finds nodes by preset, position or
 * category. Inserts get their row from insertionRow(), which relies on sortsBefore() and on the
 * list being sorted already. A child whose sort key has changed is not moved by itself: the caller
 * asks resortChild() for the rows, then takes the child out and inserts it again.
 */
#include "PresetItemNode.h"

#include "Preset.h"

PresetItemNode::PresetItemNode() = default;

PresetItemNode::PresetItemNode(const QString &category) : m_category(category) {}

PresetItemNode::PresetItemNode(Preset *preset, int presetIndex) : m_preset(preset), m_presetIndex(presetIndex) {}

PresetItemNode::~PresetItemNode()
{
    // Deleting a node ends its whole subtree but leaves the pointer in its parent's list, so
    // takeChild() has to come first.
    qDeleteAll(m_children);
}

bool PresetItemNode::sortsBefore(const PresetItemNode *a, const PresetItemNode *b)
{
    const bool aPreset = !a->isCategory();
    const bool bPreset = !b->isCategory();
    if (aPreset != bPreset)
        return aPreset;
    if (!aPreset)
        return a->m_category.compare(b->m_category, Qt::CaseInsensitive) < 0;
    // Nodes whose preset is gone sort after those with one and count as equals among themselves.
    if (!a->preset() || !b->preset())
        return a->preset() != nullptr;
    return presetLessThan(a->preset(), b->preset());
}

int PresetItemNode::insertionRow(const PresetItemNode *node) const
{
    int row = 0;
    // Stops at the first child that does not sort before the node, so a node goes ahead of its
    // equals.
    while (row < m_children.size() && sortsBefore(m_children.at(row), node))
        ++row;
    return row;
}

int PresetItemNode::insertChild(PresetItemNode *child)
{
    const int row = insertionRow(child);
    m_children.insert(row, child);
    child->m_parent = this;
    return row;
}

// Ownership passes to the caller; a row out of range gives null.
PresetItemNode *PresetItemNode::takeChild(int row)
{
    if (row < 0 || row >= m_children.size())
        return nullptr;
    PresetItemNode *child = m_children.takeAt(row);
    child->m_parent = nullptr;
    return child;
}

PresetItemNode *PresetItemNode::findByPresetIndex(int index) const
{
    for (PresetItemNode *child : m_children) {
        if (child->isCategory()) {
            if (PresetItemNode *found = child->findByPresetIndex(index))
                return found;
        } else if (child->m_presetIndex == index) {
            return child;
        }
    }
    return nullptr;
}

PresetItemNode *PresetItemNode::findByPreset(const Preset *preset) const
{
    if (!preset)
        return nullptr;
    for (PresetItemNode *child : m_children) {
        if (child->isCategory()) {
            if (PresetItemNode *found = child->findByPreset(preset))
                return found;
        } else if (child->preset() == preset) {
            return child;
        }
    }
    return nullptr;
}

PresetItemNode *PresetItemNode::findCategory(const QString &category) const
{
    for (PresetItemNode *child : m_children) {
        if (child->isCategory() && child->m_category == category)
            return child;
    }
    return nullptr;
}

bool PresetItemNode::resortChild(PresetItemNode *child, int &currentRow, int &sortedRow) const
{
    currentRow = m_children.indexOf(child);
    sortedRow = 0;
    for (int row = 0; row < m_children.size(); ++row) {
        // The child itself is skipped because it may stand out of order. In A, B, C, D with B
        // renamed to E, the others before it are A, C and D: current row 1, sorted row 3.
        if (row != currentRow && sortsBefore(m_children.at(row), child))
            ++sortedRow;
    }
    return currentRow != sortedRow;
}
