#pragma once

#include "OpacityPopover.h"

#include <QList>
#include <QPair>
#include <QPointF>
#include <QSet>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class ClickableLabel;
class LayersPanel;
class QHBoxLayout;
class QVBoxLayout;
class LayersTableModel;
class QActionGroup;
class QFrame;
class ElidedLabel;
class QLabel;
class CustomLineEdit;
class QLineEdit;
class QStackedWidget;
class QMenu;
class Picklist;
class QTimer;
class QToolButton;

// One row of the layers panel: a layer's visibility, name and opacity over
// the layers model. A click makes the layer current; dragging it past the
// drag distance asks the panel to start a layer drag.
class LayersComponent : public QWidget
{
    Q_OBJECT

public:
    // The panel, when given, lends the row menu its thumbnail sizes.
    LayersComponent(LayersTableModel* model, const QModelIndex& index, int serial, QWidget* parent = nullptr,
                    LayersPanel* panel = nullptr);
    ~LayersComponent() override;

    QModelIndex index() const { return m_index; }
    int serial() const { return m_serial; }
    bool isCropAndTransform() const;
    // The crop button takes the panel's transform tool as its action.
    void updateCropButton();
    // 0 none, 1 an outline around the body, 2 a line at the top.
    void setDropIndicator(int kind);
    int dropIndicator() const { return m_dropIndicator; }
    QToolButton* visibilityButton() const { return m_visibility; }
    // A flat picklist whose empty menu only serves to open the popover.
    Picklist* opacityButton() const { return m_opacity; }
    ElidedLabel* nameLabel() const { return m_name; }
    QModelIndex modelIndex() const { return m_index; }
    QToolButton* thumbnailButton() const { return m_thumbnail; }
    QToolButton* maskButton() const { return m_mask; }
    QToolButton* cropButton() const { return m_cropButton; }
    ClickableLabel* opacityLabel() const { return m_opacityLabel; }
    QWidget* body() const { return m_body; }
    // The open opacity popover, or null.
    OpacityPopover* opacityPopover() const { return m_popover; }
    // True while any row's opacity popover is open and for 50 ms after it
    // closed: the click that closes a popover over its button opens none.
    static bool popoverJustClosed();
    // Brings the whole row in line with its layer.
    void refresh();
    // The row's menu: the layer's operations, with its adjustments and mask
    // as submenus; entries enabled for the present clipboard and layers.
    QMenu* layerMenu() const { return m_layerMenu; }
    QAction* deleteAction() const { return m_deleteAction; }
    // The menu button's menu: the layer, adjustments and mask menus, then
    // the panel's thumbnail sizes.
    QMenu* rowMenu() const { return m_rowMenu; }
    QMenu* adjustmentsMenu() const { return m_adjustmentsMenu; }
    QMenu* maskMenu() const { return m_maskMenu; }
    // The layers below this one whose mask it may borrow; rebuilt on opening.
    QMenu* linkMenu() const { return m_linkMenu; }
    QAction* invertedAction() const { return m_invertedAction; }
    QToolButton* linkButton() const { return m_linkButton; }
    QToolButton* menuButton() const { return m_menuButton; }
    // The identifier of the layer below whose mask this layer uses; null
    // when the stored link names no layer below.
    QString linkedMaskUuid() const;
    // Whether hovering the mask thumbnail has the preview showing its mask.
    bool isMaskPreviewActive() const { return m_maskPreviewActive; }
    QAction* renameAction() const { return m_renameAction; }
    // Renaming in place; the name is written as typed.
    void beginNameEdit();
    // The name's editor while renaming, else null.
    QLineEdit* nameEditor() const;
    bool isEditingName() const;
    QStackedWidget* nameStack() const { return m_nameStack; }

signals:
    // The left button went up inside the row, with no double click since
    // the last release.
    void clicked();
    void doubleClicked();
    void startDrag(Qt::KeyboardModifiers modifiers);
    void grabDeleteContext();
    // The crop-and-transform row's visibility was toggled.
    void cropRotateVisibilityChanged();
    // The opacity popover is about to write these changes to the layer:
    // the window may offer its tip on blending.
    void blendChangeOffered(const QList<QPair<int, QVariant>>& changes);

public slots:
    void updateLinkButton();
    void updateVisibilityButton();

private slots:
    void onThumbnailMenuAboutToShow();
    void onMaskMenuAboutToShow();
    void onLinkedMaskMenuAboutToShow();
    void onLinkedMaskActionTriggered(bool checked);
    void onInvertLinkedMaskActionTriggered(bool checked);
    void onLayerMenuAboutToShow();
    void showRenderParametersDescription();
    void startMasking();
    void stopMasking();
    void cancelMasking();
    // Checked: the current row's adjustments, or its mask while the brush
    // edits it.
    void updateSelectState();
    void onThumbnailButtonClicked(bool checked);
    void onMaskButtonClicked(bool checked);
    void onClicked();
    void onVisibilityClicked(bool checked);
    // The roles a change names; none means all of them.
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);
    void onCurrentLayerChanged();
    void onOpacityButtonClicked();
    // Only the sizes and the opacity's place; the next thumbnails follow.
    void onThumbnailSizeChanged(const QSize& thumbnailSize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showOpacityPopover();
    // Only the parts of the row the roles name.
    void refreshRoles(const QSet<int>& roles);
    void showName();
    void repolishNameLabel();
    void showVisibility();
    void showOpacity();
    void showThumbnail(QToolButton* button);
    void buildMenus();
    // The mask menu's conversion is the brush control's of the row's window.
    void placeMaskToPolygon();
    static bool showLinkedMaskOptions();
    void endNameEdit(bool commit);
    int row() const { return m_index.row(); }
    QAction* brushPanelAction() const;
    // A click while the brush's tool panel slides is taken back.
    bool undoClickWhileToolPanelMoves(QToolButton* button, bool checked);
    void setThumbnailIcon(QToolButton* button, const QPixmap& picture, const QSize& size);
    void placeOpacity(bool underName);
    bool isOnNameText(const QPoint& globalPosition) const;
    // The window's Crop and Transform tool, which the panel is given.
    QAction* transformToolAction() const;

    QPointer<LayersTableModel> m_model;
    QPointer<LayersPanel> m_panel;
    QPersistentModelIndex m_index;
    int m_serial;
    QFrame* m_divider;
    QWidget* m_body;
    QToolButton* m_visibility;
    ElidedLabel* m_name;
    QHBoxLayout* m_nameRow = nullptr;
    QVBoxLayout* m_nameColumn = nullptr;
    QWidget* m_opacityHolder = nullptr;
    ClickableLabel* m_opacityLabel = nullptr;
    QToolButton* m_cropButton = nullptr;
    QToolButton* m_thumbnail;
    QToolButton* m_mask;
    Picklist* m_opacity;
    QPointer<OpacityPopover> m_popover;
    // While the opacity slider is held the row is not rebuilt at each
    // value: the model's changes wait for the release.
    bool m_deferUpdates = false;
    bool m_updatePending = false;
    // The roles collected meanwhile; empty while pending means all.
    QSet<int> m_pendingRoles;
    bool m_pendingAll = false;
    // The popover's last value differed from the layer's: its undo step
    // is due.
    bool m_opacityChanged = false;
    void replayDeferredChanges();
    QMenu* m_layerMenu = nullptr;
    QMenu* m_adjustmentsMenu = nullptr;
    QMenu* m_maskMenu = nullptr;
    QMenu* m_linkMenu = nullptr;
    QMenu* m_rowMenu = nullptr;
    QAction* m_invertedAction = nullptr;
    QToolButton* m_linkButton = nullptr;
    QToolButton* m_menuButton = nullptr;
    QAction* m_pasteAdjustments = nullptr;
    QAction* m_pasteMask = nullptr;
    QAction* m_resetMask = nullptr;
    QPointer<QAction> m_toPolygon;
    QList<QAction*> m_adjustmentLayerOnly;
    QList<QAction*> m_needsClipboard;
    QAction* m_renameAction = nullptr;
    QAction* m_deleteAction = nullptr;
    CustomLineEdit* m_nameEditor = nullptr;
    QStackedWidget* m_nameStack = nullptr;
    bool m_renaming = false;
    QTimer* m_descriptionTimer = nullptr;
    QTimer* m_maskPreviewTimer = nullptr;
    QTimer* m_repolishTimer = nullptr;
    bool m_maskPreviewActive = false;
    int m_dropIndicator = 0;
    QPointF m_pressPosition;
    bool m_dragStarted = false;
    bool m_doubleClickSeen = false;
    // Where the last click was released, in screen coordinates.
    QPoint m_clickPosition;
};
