#pragma once

#include "ColorManager.h"
#include "MediaParams.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QItemSelection>
#include <QList>
#include <QPair>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QUuid>
#include <QVariant>
#include <QVector>

class LayerClipboard;
class LayersRenderer;
class MediaItemsModel;
class QAction;
class QItemSelectionModel;
class QScreen;
class QTimer;
class QWindow;
class RenderManager;

// The layers of the current image's edit as a one-column table, one row per
// layer. The model owns no edit: it reads the current item's edit from the
// items model, changes a copy and writes the whole edit back; the items
// model's dataChanged then brings the rows in line. Every change also goes to
// the layers with the same identifier in the other selected images and is
// recorded as one undo step for the selection.
class LayersTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int currentLayer READ currentLayer WRITE setCurrentLayer NOTIFY currentLayerChanged)

public:
    enum Role {
        NameRole = 257,
        IntensityRole = 258,
        VisibleRole = 259,
        LayerThumbnailRole = 260,
        MaskThumbnailRole = 261,
        UuidRole = 262,
        LinkedMaskRole = 263,
        LinkedMaskInvertedRole = 264,
        TransformLayerRole = 265,
    };

    // What the running operation is, so that onDataChanged, which runs inside
    // the operation's write to the items model, knows what to do.
    struct PendingChange
    {
        enum Kind {
            None = 0,
            CurrentLayerChange = 1,
            SetData = 2,
            LayerAdded = 3,
            LayerDeleted = 4,
            MaskInverted = 5,
            LayerReset = 6,
            LayerDuplicated = 7,
            LayerMoved = 8,
            MaskPasted = 9,
            MaskReset = 10,
            MaskLinked = 11,
            MaskUnlinked = 12,
            LinkedMaskInverted = 13,
            AdjustmentsPasted = 14,
            AdjustmentsReset = 15,
            LayerPasted = 16,
        };

        int kind = None;
        int previousLayer = -1;
        QModelIndex index;
        int role = -1;
        QVariant description;

        // Leaves the description for addUndoStep.
        void reset();
    };

    struct ThumbnailSizeChoice
    {
        QString label;
        QSize size;
    };

    using Row = QHash<int, QVariant>;

    LayersTableModel(MediaItemsModel *itemsModel, RenderManager *renderManager,
                     QAction *brushPanelAction, QObject *parent = nullptr);
    ~LayersTableModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destinationChild) override;

    void setSuspended(bool suspended);
    bool isSuspended() const { return m_suspended; }

    void addUndoStep();
    void setUndoStepsSuppressed(bool suppressed) { m_undoStepsSuppressed = suppressed; }
    bool undoStepsSuppressed() const { return m_undoStepsSuppressed; }

    // Current layer and selection following.
    int currentLayer() const { return m_currentLayer; }
    // The number of rows that are not the transform layer.
    int layerCount() const;
    void synchronizeLayers(const QItemSelection &selection);
    void synchronizeLayers();
    void showLayerMask(int layer);
    void restoreMaskDisplay();

    // Thumbnails.
    static const QList<ThumbnailSizeChoice> &thumbnailSizes();
    QSize thumbnailSize() const { return m_thumbnailSize; }
    void setThumbnailSize(const QSize &size);
    void setWindow(QWindow *window);

    // The tooltip text of a layer.
    QString renderParametersDescription(int layer) const;

    // Layer list operations.
    bool duplicateLayers(int row, int count, const QModelIndex &parent = QModelIndex());
    bool duplicateLayer(int row) { return duplicateLayers(row, 1, QModelIndex()); }
    bool resetLayers(int row, int count, const QModelIndex &parent = QModelIndex());
    bool resetLayer(int row) { return resetLayers(row, 1, QModelIndex()); }
    QAction *addLayerAction() const { return m_addLayerAction; }

    // Mask and clipboard operations.
    bool invertLayerMask(int row);
    void setLinkedMask(int row, const QString &layerUuid);
    void invertLinkedMask(int row);
    void resetLayerMask(int row);
    void copyLayerMask(int row);
    void pasteLayerMask(int row);
    void copyLayerAdjustments(int row);
    void pasteLayerAdjustments(int row);
    void resetLayerAdjustments(int row);
    static void clearLayerAdjustments(MediaParams::Layer &layer);
    void copyLayer(int row);
    void pasteLayer(int row);
    LayerClipboard *clipboard() const { return m_clipboard; }

signals:
    void aboutToInsertLayer(int layer, bool fromClipboard);
    void thumbnailSizeChanged(QSize thumbnailSize);
    void currentLayerChanged(int currentLayer, int previousLayer);
    void layerNameChanged();
    void layersReset(int layer, int count);

public slots:
    void setCurrentLayer(int currentLayer);
    bool setCurrentLayerByUuid(const QString &layerUuid);
    void nextLayer();
    void previousLayer();
    void deleteLayer(int layer);
    void insertLayer(int layer, bool fromClipboard = false, const QString &layerName = QString());
    void insertLayerFromClipboard(int layer);
    void appendLayer(bool fromClipboard = false, const QString &layerName = QString());
    void appendLayerFromClipboard();
    void resetCurrentLayer();
    void deleteCurrentLayer();
    void copyCurrentLayer();
    void pasteCurrentLayer();
    void insertCurrentLayer();
    void insertCurrentLayerFromClipboard();

private slots:
    void screenChanged(QScreen *screen);
    void onCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                       const QVector<int> &roles = QVector<int>());
    void onLayersRendered(int renderId, bool fromThumbnailData,
                          const QList<QPair<QPixmap, QPixmap>> &thumbnails);
    void unloadLayers();

private:
    // The edit of one selected image other than the current one.
    struct OtherEdit
    {
        QModelIndex index;
        MediaParams edit;
    };

    static const QHash<int, int> &roleKeys();
    void registerActions();
    QAction *registerAction(const QString &identifier, const QString &text,
                            const QList<QKeySequence> &shortcuts, const QString &toolTip);

    QItemSelectionModel *selectionModel() const;
    bool hasCurrentItem() const { return m_currentItem.isValid(); }
    MediaParams currentEdit() const;
    MediaParams editAt(const QModelIndex &index) const;
    void writeEdit(const QModelIndex &index, const MediaParams &edit);
    QUuid itemId(const QModelIndex &index) const;
    void imageGeometry(const QModelIndex &index, int *orientation, QSize *size) const;
    QList<OtherEdit> otherSelectedEdits() const;
    Row buildRow(const MediaParams &edit, int layer) const;
    static bool isTransformLayer(const MediaParams &edit, int layer);
    // The first layer with the identifier, or -1. Only the first counts, so
    // that layers without identifier are not all taken for one another.
    static int firstLayerWithUuid(const MediaParams &edit, const QString &uuid);
    bool stashBelongsTo(const QModelIndex &index) const;
    void clearStash();
    void finishOperation(int kind, const QVariant &description, const MediaParams &edit);
    void followCurrentLayer(const MediaParams &edit, bool synchronize);
    void followLayerMaskDisplay(int layer);

    void loadLayers(const QModelIndex &index);
    void refreshRows();

    void scheduleThumbnails();
    void renderThumbnails(bool allowThumbnailData);
    void cancelThumbnailRenders();
    void stashRows();
    void readThumbnailSize();
    void storeThumbnailSize() const;

    QString copyLayerName(const MediaParams &edit, int layer) const;
    // Applies a change to every layer with the row's identifier in the other
    // selected images, then to the current edit's row; writes the current
    // edit with the pending kind and records the undo step.
    template <typename Change>
    void applyToLayer(int row, int kind, const QVariant &description, Change change);

    MediaItemsModel *m_itemsModel;
    LayersRenderer *m_renderer;
    QPointer<QAction> m_brushPanelAction;
    QAction *m_addLayerAction = nullptr;
    bool m_suspended = true;

    bool m_maskDisplayActive = false;
    bool m_maskModeBefore = false;
    int m_layerShownBefore = -1;

    QPointer<QWindow> m_window;
    double m_devicePixelRatio = 1.0;
    ColorManager::ColorProfilePtr m_displayProfile;
    QSize m_thumbnailSize = QSize(24, 24);
    QSet<int> m_pendingRenders;
    bool m_reRender = false;
    QTimer *m_timer;

    QPersistentModelIndex m_currentItem;
    int m_currentLayer = -1;
    QList<Row> m_rows;
    QUuid m_stashId;
    QList<Row> m_stashRows;

    LayerClipboard *m_clipboard;
    PendingChange m_pending;
    bool m_undoStepsSuppressed = false;
};
