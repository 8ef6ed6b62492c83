#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class Preset;

// One node of the preset tree of a PresetItemModel: the root, a category
// node (never an empty category) or a preset node. Children are owned and
// kept sorted: preset nodes before category nodes, categories
// case-insensitively, presets by presetLessThan. A preset node holds its
// preset weakly, so a node never points at a destroyed preset.
class PresetItemNode : public QObject
{
    Q_OBJECT

public:
    PresetItemNode();
    explicit PresetItemNode(const QString &category);
    PresetItemNode(Preset *preset, int presetIndex);
    ~PresetItemNode() override;

    PresetItemNode *parentNode() const { return m_parent; }
    const QList<PresetItemNode *> &children() const { return m_children; }
    bool isRoot() const { return m_parent == nullptr; }
    bool isCategory() const { return !m_category.isEmpty(); }
    bool isPreset() const { return !m_preset.isNull(); }
    QString category() const { return m_category; }
    Preset *preset() const { return m_preset.data(); }
    int presetIndex() const { return m_presetIndex; }
    void setPresetIndex(int index) { m_presetIndex = index; }

    // The row at which the node would be inserted among the children.
    int insertionRow(const PresetItemNode *node) const;
    // Sorted insert; sets the child's parent. Returns its row.
    int insertChild(PresetItemNode *child);
    PresetItemNode *takeChild(int row);
    PresetItemNode *findByPresetIndex(int index) const;
    PresetItemNode *findByPreset(const Preset *preset) const;
    PresetItemNode *findCategory(const QString &category) const;
    // For a child whose sort key changed: its row now and the row it should
    // have among the others; true when they differ.
    bool resortChild(PresetItemNode *child, int &currentRow, int &sortedRow) const;

    // Whether a sorts before b.
    static bool sortsBefore(const PresetItemNode *a, const PresetItemNode *b);

private:
    PresetItemNode *m_parent = nullptr;
    QString m_category;
    QPointer<Preset> m_preset;
    int m_presetIndex = -1;
    QList<PresetItemNode *> m_children;
};
