#pragma once

#include <QAbstractItemModel>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QVector>

class Preset;
class PresetManager;

// The visible presets of one manager for the preset browser grid: category
// rows (an empty category shows as "Missing Category"), each holding its
// preset rows, both ordered by name, with each preset's thumbnail kept in
// its row. The tree is rebuilt by reload(); nodes hold their presets weakly,
// so a preset deleted before the owner reloads reads as missing.
class BrowsePresetsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Roles {
        IdRole = Qt::UserRole + 1, // 257
        NameRole,
        DescriptionRole,
        PresetRole,
        SearchTextRole,
        RevealedRole,
        PixmapRole,
        PixmapSizeRole, // 264
    };

    struct Node
    {
        QString id;
        QString name;
        QString description;
        QPointer<Preset> preset;
        bool isCategory = false;
        bool revealed = true;
        QPixmap pixmap;
        QSize pixmapSize;
        Node *parent = nullptr;
        QVector<Node *> children;
        ~Node() { qDeleteAll(children); }
    };

    explicit BrowsePresetsModel(PresetManager *manager, QObject *parent = nullptr);
    ~BrowsePresetsModel() override;

    void reload();

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    void build();
    Node *nodeOf(const QModelIndex &index) const;
    Preset *livePreset(const Node *node) const;
    bool rename(const QModelIndex &index, Node *node, const QString &name);

    QPointer<PresetManager> m_manager;
    Node *m_root;
};
