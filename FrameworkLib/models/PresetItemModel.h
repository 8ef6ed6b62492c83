#pragma once

#include <QAbstractItemModel>
#include <QPointer>

class Preset;
class PresetItemNode;
class PresetManager;

// The presets of one manager as a two-level tree: presets without a category
// at the top, then one node per category holding its presets, each level
// sorted. It follows the manager and its presets through their signals and
// changes presets only through their name and category setters: renaming a
// category re-categorises its user presets (factory presets keep theirs),
// and dropping presets on a category moves them there.
//
// Drags carry the preset positions under a MIME type of this program, with
// the manager's name, so a drop from another manager's tree is refused.
class PresetItemModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit PresetItemModel(PresetManager *manager, QObject *parent = nullptr);
    ~PresetItemModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    PresetItemNode *rootNode() const { return m_root; }
    PresetItemNode *nodeForIndex(const QModelIndex &index) const;
    QModelIndex indexForNode(const PresetItemNode *node) const;
    QModelIndex indexForPreset(const Preset *preset) const;

    // The drag format.
    static QString mimeType();

signals:
    void renamingCategory(const QModelIndex &modelIndex);
    void categoryRenamed(bool successful, const QString &newCategory, bool factoryPresetsNotMoved);

public slots:
    void onPresetAdded(int index, Preset *preset);
    void onPresetRemoved(int index);
    void onNameChanged(const QString &name, const QString &oldName);
    void onCategoryChanged(const QString &category, const QString &oldCategory);
    void onDescriptionChanged(const QString &description, const QString &oldDescription);

private:
    void addPresetNode(Preset *preset, int index, bool announce);
    PresetItemNode *categoryNodeFor(const QString &category, bool announce);
    void removeIfEmptyCategory(PresetItemNode *node);
    void updatePresetIndexes();
    bool renameCategory(PresetItemNode *node, const QString &category);

    QPointer<PresetManager> m_manager;
    PresetItemNode *m_root;
};
