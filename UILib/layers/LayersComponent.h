#pragma once

#include "OpacityPopover.h"

#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class LayersTableModel;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

// One row of the layers panel: a layer's visibility, name and opacity over
// the layers model. A click makes the layer current; dragging it past the
// drag distance asks the panel to start a layer drag.
class LayersComponent : public QWidget
{
    Q_OBJECT

public:
    LayersComponent(LayersTableModel* model, const QModelIndex& index, int serial, QWidget* parent = nullptr);
    ~LayersComponent() override;

    QModelIndex index() const { return m_index; }
    int serial() const { return m_serial; }
    bool isCropAndTransform() const;
    // 0 none, 1 an outline around the body, 2 a line at the top.
    void setDropIndicator(int kind);
    int dropIndicator() const { return m_dropIndicator; }
    QToolButton* visibilityButton() const { return m_visibility; }
    QToolButton* opacityButton() const { return m_opacity; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* thumbnailLabel() const { return m_thumbnail; }
    QLabel* maskLabel() const { return m_mask; }
    QWidget* body() const { return m_body; }
    // The open opacity popover, or null.
    OpacityPopover* opacityPopover() const { return m_popover; }
    // Brings the row in line with its layer.
    void refresh();
    // The row's menu: the layer's operations, with its adjustments and mask
    // as submenus; entries enabled for the present clipboard and layers.
    QMenu* layerMenu() const { return m_layerMenu; }
    QAction* deleteAction() const { return m_deleteAction; }
    QAction* renameAction() const { return m_renameAction; }
    // Renaming in place; an empty name keeps the old one.
    void beginNameEdit();
    QLineEdit* nameEditor() const { return m_nameEditor; }

signals:
    void startDrag(Qt::KeyboardModifiers modifiers);
    void grabDeleteContext();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showOpacityPopover();
    void buildMenus();
    void updateMenus();
    void endNameEdit(bool commit);
    int row() const { return m_index.row(); }

    QPointer<LayersTableModel> m_model;
    QPersistentModelIndex m_index;
    int m_serial;
    QFrame* m_divider;
    QWidget* m_body;
    QToolButton* m_visibility;
    QLabel* m_name;
    QLabel* m_thumbnail;
    QLabel* m_mask;
    QToolButton* m_opacity;
    QPointer<OpacityPopover> m_popover;
    QMenu* m_layerMenu = nullptr;
    QMenu* m_adjustmentsMenu = nullptr;
    QMenu* m_maskMenu = nullptr;
    QAction* m_pasteAdjustments = nullptr;
    QAction* m_pasteMask = nullptr;
    QList<QAction*> m_adjustmentLayerOnly;
    QList<QAction*> m_needsClipboard;
    QAction* m_renameAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QLineEdit* m_nameEditor = nullptr;
    int m_dropIndicator = 0;
    QPoint m_pressPosition;
    bool m_pressed = false;
};
