#pragma once

#include "ControlPanel.h"

#include "LayerDragData.h"

#include <QList>
#include <QPair>
#include <QPixmap>
#include <QPointer>
#include <QVariant>

#include <functional>

class ContextGrabber;
class InPreviewBrushControl;
class LayerPresetParameterControl;
class LayersComponent;
class LayersTableModel;
class MediaItemsModel;
class QActionGroup;
class QDrag;
class QDropEvent;
class QFrame;
class ElidedLabel;
class QMenu;
class QMimeData;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class RenderManager;
class TransformMinder;
class TransformParameterControl;

// The side panel of the current image's layers, one row per layer with the
// last layer on top. Layers are added with the add button, reordered by
// dragging a row onto another, duplicated by dragging it onto the add strip
// and overwritten by Shift-dragging; a dragged preset applies to the layer
// it is dropped on. Every edit goes through the layers model.
class LayersPanel : public ControlPanel
{
    Q_OBJECT

public:
    LayersPanel(const QString& identifier, const QString& displayName, MediaItemsModel* itemsModel,
                RenderManager* renderManager, QAction* brushPanelAction, QWidget* parent = nullptr);
    // The editing tools the rows work with. The brush's collapse action
    // comes with it: this library sits below the brush's.
    struct Tools
    {
        InPreviewBrushControl* brush = nullptr;
        QAction* brushCollapse = nullptr;
        TransformParameterControl* transform = nullptr;
        TransformMinder* minder = nullptr;
    };
    LayersPanel(const QString& identifier, const QString& displayName, MediaItemsModel* itemsModel,
                RenderManager* renderManager, const Tools& tools, QWidget* parent = nullptr);
    ~LayersPanel() override;
    const Tools& tools() const { return m_tools; }

    LayersTableModel* layersModel() const { return m_model; }
    QActionGroup* thumbnailSizeActions() const { return m_thumbnailSizes; }
    // Checked while the brush edits the current layer's mask.
    QAction* brushPanelAction() const { return m_brushPanelAction; }
    // The crop-and-transform row keeps its visibility while its tool is open
    // or the transform is locked; the window says when.
    void setCropRowVisibilityLocked(bool locked);
    bool isCropRowVisibilityLocked() const { return m_cropRowLocked; }
    // The window's checkable Crop and Transform tool: the crop row's button
    // and click open it, and a deleted crop layer closes it first.
    void setTransformToolAction(QAction* action);
    QAction* transformToolAction() const { return m_transformTool; }
    // What a dragged row shows: on the "COLOR12" ground, the layer's two
    // thumbnails (the crop mark for the crop row) and its name, 150 x 28.
    static QPixmap dragPixmap(const QModelIndex& index);
    // The rows in model order (index i is model row i).
    QList<LayersComponent*> rows() const { return m_rows; }
    QToolButton* addLayerButton() const { return m_addButton; }
    QWidget* addLayerContainer() const { return m_addContainer; }
    QScrollArea* listArea() const { return m_listArea; }
    QFrame* divider() const { return m_divider; }
    ElidedLabel* nameLabel() const { return m_nameLabel; }
    // The picker of a preset for a new layer, under the list.
    LayerPresetParameterControl* presetControl() const { return m_presetControl; }
    // Lists the new-layer presets again, after presets were imported.
    void rescanPresets();
    int dropIndicatorIndex() const { return m_dropIndex; }
    // How a started drag runs; QDrag::exec unless a test hands one in.
    void setDragRunner(std::function<void(QDrag*)> runner) { m_dragRunner = std::move(runner); }
    // Whether a dropped preset identifier names a preset; without it preset
    // drops are refused.
    void setPresetLookup(std::function<bool(const QString&)> exists) { m_presetExists = std::move(exists); }

signals:
    void settingSelected(QString settingId, bool currentChanged, bool layerHandled);
    // The crop-and-transform row was shown or hidden: the image's shown
    // size changed.
    void cropRotateVisibilityChanged();
    // A row's opacity popover is about to write these changes.
    void blendChangeOffered(const QList<QPair<int, QVariant>>& changes);

public slots:
    void hoveringPreviewChanged(bool hoveringPreview);
    // The Delete key: the current layer goes, unless it is the last
    // adjustment layer.
    void deleteActiveLayer();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void onModelAboutToBeReset();
    void onModelReset();
    void onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void onRowsRemoved();
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onRowsMoved();
    // The strip above the list opens the panel menu where it was clicked.
    void onAddLayerContextMenuRequested(const QPoint& pos);
    // "New Layer from Clipboard" is offered while the clipboard holds a
    // mask or adjustments.
    void onMenuAboutToShow();
    void onExpandedChanged(bool expanded);
    void onStartDrag(Qt::KeyboardModifiers modifiers);
    void onCurrentLayerChanged();

private:
    struct DropTarget
    {
        LayerDragData drag;
        int target = -2;
        int position = 0;
    };

    LayersComponent* createLayerRow(int row);
    void clearRows();
    void buildRows();
    void updateListHeight();
    void setDropIndicator(int index, int kind);
    void setPanelDropIndicator(int kind);
    // A layer drag counts only when this panel started it and the layers
    // have not been replaced since; its row and count must fit the model.
    bool isOwnLayerDrag(const QMimeData* mime, const LayerDragData& drag) const;
    DropTarget computeDropTarget(const QDropEvent* event) const;

    LayersTableModel* m_model;
    QWidget* m_content;
    QWidget* m_addContainer;
    QToolButton* m_addButton;
    QToolButton* m_menuButton;
    QMenu* m_menu;
    QActionGroup* m_thumbnailSizes;
    QPointer<QAction> m_brushPanelAction;
    bool m_cropRowLocked = false;
    QPointer<QAction> m_transformTool;
    QAction* m_newFromClipboard;
    QWidget* m_controlBar = nullptr;
    QScrollArea* m_listArea;
    QWidget* m_layersWidget;
    QVBoxLayout* m_rowsLayout;
    QFrame* m_divider;
    ElidedLabel* m_nameLabel;
    LayerPresetParameterControl* m_presetControl = nullptr;
    ContextGrabber* m_deleteGrabber;
    QList<LayersComponent*> m_rows;
    int m_serial = 0;
    int m_dropIndex = -2;
    bool m_hoveringPreview = false;
    // The drag this panel has running and the layers it was started over.
    QPointer<QMimeData> m_outgoing;
    int m_outgoingGeneration = -1;
    bool m_rebuildAfterDrag = false;
    int m_generation = 0;
    std::function<void(QDrag*)> m_dragRunner;
    std::function<bool(const QString&)> m_presetExists;
    Tools m_tools;
};
