/*
 * Builds one row of the layers panel and keeps it in step with a single model index. Button
 * clicks, menu entries, renaming and the opacity slider end in calls on the model, made with the
 * row's current number or index, and the model's signals lead back to the functions that redraw
 * the widgets. Which of the two pictures is checked depends on the model's current layer and on
 * the brush tools' action together. While the opacity slider is held, changes to the row are
 * collected and shown on release. Slots check the model and the index before use, since the layer
 * can go while a timer, menu or popover is pending.
 */
#include "LayersComponent.h"

#include "CustomLineEdit.h"
#include "MenuText.h"

#include "Analytics.h"
#include "IntSliderControl.h"
#include "LayerClipboard.h"
#include "LayersPanel.h"
#include "LayersTableModel.h"
#include "LogToConsole.h"
#include "EditParameterKeys.h"
#include "ElidedLabel.h"
#include "OpacityPopover.h"
#include "Picklist.h"
#include "ShortcutManager.h"
#include "ClickableLabel.h"
#include "ControlPanel.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPixmap>
#include <QSettings>
#include <QStyle>
#include <QStackedWidget>
#include <QTimer>
#include <QToolTip>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Used for the crop row in place of the panel's thumbnail size, so that row stays 24 + 5 = 29 high
// whatever size is chosen.
constexpr int kSmallThumbnail = 24;
// Added to the thumbnail height to get the row height. The picture buttons take 4 of the 5, as
// they are the icon size plus 4, which leaves 1 for the divider above them.
constexpr int kRowPadding = 5;

// Qt evaluates style sheet rules on dynamic properties when a widget is polished, so changing a
// property alone does not restyle it. Call this after changing a property that the style sheet
// looks at.
void repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace

// The order matters: first the widgets, then the timers and event filters, then the menus that
// attach to the buttons, then the connections, and last the refresh that fills it all from the
// model. With a null model the row is built but stays unfilled, and no model signal is connected.
LayersComponent::LayersComponent(LayersTableModel* model, const QModelIndex& index, int serial, QWidget* parent,
                                 LayersPanel* panel)
    : QWidget(parent), m_model(model), m_panel(panel), m_index(index), m_serial(serial)
{
    setObjectName(QStringLiteral("LayersComponent-%1").arg(serial));
    setProperty("LayersComponent", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The style sheet draws the divider line, and the drop mark on it.
    auto* dividerContainer = new QWidget(this);
    dividerContainer->setObjectName(QStringLiteral("dividerContainer"));
    auto* dividerRow = new QHBoxLayout(dividerContainer);
    dividerRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    dividerRow->setContentsMargins(0, 0, 0, 0);
    dividerRow->setSpacing(0);
    m_divider = new QFrame(dividerContainer);
    m_divider->setObjectName(QStringLiteral("divider"));
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Raised);
    m_divider->setProperty("HorizontalDivider", true);
    dividerRow->addWidget(m_divider);
    layout->addWidget(dividerContainer);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("thumbnailContainer"));
    layout->addWidget(m_body, 1);
    auto* row = new QHBoxLayout(m_body);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(4);
    m_visibility = new QToolButton(m_body);
    m_visibility->setObjectName(QStringLiteral("visibilityButton"));
    m_visibility->setCheckable(true);
    m_visibility->setFixedSize(22, 22);
    QIcon toggle;
    toggle.addFile(QStringLiteral(":/res/toggle-off.png"), QSize(), QIcon::Normal, QIcon::Off);
    toggle.addFile(QStringLiteral(":/res/toggle-on.png"), QSize(), QIcon::Normal, QIcon::On);
    m_visibility->setIcon(toggle);
    m_visibility->setIconSize(QSize(18, 18));
    m_visibility->setPopupMode(QToolButton::InstantPopup);
    m_visibility->setToolTip(tr("Enable or disable this layer in the rendering pipeline"));
    m_visibility->setAutoRaise(true);
    row->addWidget(m_visibility);
    // The layer's picture and its mask, at the panel's thumbnail size.
    // Checked, they say whether the adjustments or the mask are edited.
    m_thumbnail = new QToolButton(m_body);
    m_thumbnail->setObjectName(QStringLiteral("thumbnailButton"));
    m_mask = new QToolButton(m_body);
    m_mask->setObjectName(QStringLiteral("maskButton"));
    for (QToolButton* button : {m_thumbnail, m_mask}) {
        button->setCheckable(true);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setAutoRaise(true);
        button->setProperty("MenuIndicator", false);
        button->setProperty("LayerThumbnail", true);
        row->addWidget(button);
    }
    m_linkButton = new QToolButton(m_body);
    m_linkButton->setObjectName(QStringLiteral("linkButton"));
    m_linkButton->setFixedSize(28, 28);
    QIcon chain;
    chain.addFile(QStringLiteral(":/res/chainlink-normal.png"), QSize(), QIcon::Normal, QIcon::Off);
    chain.addFile(QStringLiteral(":/res/chainlink-active.png"), QSize(), QIcon::Active, QIcon::Off);
    m_linkButton->setIcon(chain);
    m_linkButton->setPopupMode(QToolButton::InstantPopup);
    m_linkButton->setAutoRaise(true);
    m_linkButton->setProperty("MenuIndicator", false);
    // Hidden until updateLinkButton() finds a link to a layer below.
    m_linkButton->hide();
    row->addWidget(m_linkButton);
    // The name, and the opacity beside it or, on tall rows, under it.
    auto* nameArea = new QWidget(m_body);
    nameArea->setObjectName(QStringLiteral("nameArea"));
    m_nameRow = new QHBoxLayout(nameArea);
    m_nameRow->setObjectName(QStringLiteral("nameHorizontalLayout"));
    m_nameRow->setContentsMargins(0, 0, 0, 0);
    m_nameRow->setSpacing(4);
    auto* nameInner = new QWidget(nameArea);
    nameInner->setObjectName(QStringLiteral("nameInnerArea"));
    m_nameColumn = new QVBoxLayout(nameInner);
    m_nameColumn->setObjectName(QStringLiteral("nameVerticalLayout"));
    m_nameColumn->setContentsMargins(0, 0, 0, 0);
    m_nameColumn->setSpacing(0);
    // This expanding spacer and the one added after the name stack share the spare height, which
    // centres the name. The column is then spacer 0, name 1, spacer 2; placeOpacity() relies on
    // those positions.
    m_nameColumn->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // The name, or while renaming its editor in the same place.
    m_nameStack = new QStackedWidget(nameInner);
    m_nameStack->setObjectName(QStringLiteral("nameStack"));
    auto* labelPage = new QWidget(m_nameStack);
    labelPage->setObjectName(QStringLiteral("labelPage"));
    auto* labelRow = new QHBoxLayout(labelPage);
    labelRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    labelRow->setContentsMargins(8, 2, 0, 0);
    labelRow->setSpacing(0);
    m_name = new ElidedLabel(labelPage);
    m_name->setObjectName(QStringLiteral("nameLabel"));
    labelRow->addWidget(m_name);
    auto* editPage = new QWidget(m_nameStack);
    editPage->setObjectName(QStringLiteral("lineEditPage"));
    auto* editRow = new QHBoxLayout(editPage);
    editRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    editRow->setContentsMargins(0, 0, 0, 0);
    editRow->setSpacing(0);
    m_nameEditor = new CustomLineEdit(editPage);
    m_nameEditor->setObjectName(QStringLiteral("nameLineEdit"));
    // A long name must not widen the row.
    m_nameEditor->setSizeHintOverride(QSize(30, m_nameEditor->QLineEdit::sizeHint().height()));
    editRow->addWidget(m_nameEditor);
    // The label must be page 0 and the editor page 1: beginNameEdit(), endNameEdit() and
    // onCurrentLayerChanged() switch pages by number.
    m_nameStack->addWidget(labelPage);
    m_nameStack->addWidget(editPage);
    m_nameStack->setCurrentWidget(labelPage);
    m_nameEditor->installEventFilter(this);
    // Qt emits editingFinished on Return and also when the focus leaves, so clicking elsewhere
    // commits the name. If both arrive for one edit, the second finds the edit over and does
    // nothing.
    connect(m_nameEditor, &QLineEdit::editingFinished, this, [this] { endNameEdit(true); });
    connect(m_nameEditor, &CustomLineEdit::cancelled, this, [this] { endNameEdit(false); });
    m_nameColumn->addWidget(m_nameStack);
    m_nameColumn->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_nameRow->addWidget(nameInner, 1);
    m_opacityHolder = new QWidget(nameArea);
    m_opacityHolder->setObjectName(QStringLiteral("opacityButtonHolder"));
    auto* opacityRow = new QHBoxLayout(m_opacityHolder);
    opacityRow->setObjectName(QStringLiteral("opacityHolderLayout"));
    opacityRow->setContentsMargins(0, 0, 0, 0);
    opacityRow->setSpacing(0);
    m_opacityLabel = new ClickableLabel(m_opacityHolder);
    m_opacityLabel->setObjectName(QStringLiteral("opacityLabel"));
    m_opacityLabel->setText(tr("Opacity:"));
    m_opacityLabel->hide();
    opacityRow->addWidget(m_opacityLabel);
    m_opacity = new Picklist(m_opacityHolder);
    m_opacity->setObjectName(QStringLiteral("opacityButton"));
    m_opacity->setToolTip(tr("Adjust layer opacity"));
    m_opacity->setFlat(true);
    // The menu stays empty: its opening is the click that opens the popover.
    auto* opacityMenu = new QMenu(m_opacity);
    m_opacity->setMenu(opacityMenu);
    connect(opacityMenu, &QMenu::aboutToShow, this, &LayersComponent::onOpacityButtonClicked);
    opacityRow->addWidget(m_opacity);
    opacityRow->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_nameRow->addWidget(m_opacityHolder);
    row->addWidget(nameArea, 1);
    // The crop-and-transform row opens its tool from here.
    m_cropButton = new QToolButton(m_body);
    m_cropButton->setObjectName(QStringLiteral("cropButton"));
    m_cropButton->setFixedSize(28, 28);
    m_cropButton->setIconSize(QSize(18, 18));
    m_cropButton->setPopupMode(QToolButton::InstantPopup);
    m_cropButton->setAutoRaise(true);
    m_cropButton->setProperty("MenuIndicator", false);
    m_cropButton->hide();
    // Inserted in front of the name, although it is made after it. On the crop row, where both
    // pictures are hidden, the button thus stands where they would be.
    row->insertWidget(row->indexOf(nameArea), m_cropButton);
    m_menuButton = new QToolButton(m_body);
    m_menuButton->setObjectName(QStringLiteral("menuButton"));
    m_menuButton->setFixedSize(20, 20);
    QIcon menuIcon(QStringLiteral(":/res/manage_preset.png"));
    menuIcon.addFile(QStringLiteral(":/res/manage_preset_disabled.png"), QSize(), QIcon::Disabled);
    menuIcon.addFile(QStringLiteral(":/res/manage_preset_active.png"), QSize(), QIcon::Active);
    m_menuButton->setIcon(menuIcon);
    m_menuButton->setIconSize(QSize(16, 16));
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setAutoRaise(true);
    m_menuButton->setProperty("MenuIndicator", false);
    row->addWidget(m_menuButton);
    // A second's hover shows the layer's adjustments, or its mask in the preview.
    m_descriptionTimer = new QTimer(this);
    m_descriptionTimer->setSingleShot(true);
    m_descriptionTimer->setInterval(1000);
    connect(m_descriptionTimer, &QTimer::timeout, this, &LayersComponent::showRenderParametersDescription);
    // The label takes its current-layer colour once the burst of changes
    // that made it current is over.
    m_repolishTimer = new QTimer(this);
    m_repolishTimer->setSingleShot(true);
    m_repolishTimer->setInterval(50);
    connect(m_repolishTimer, &QTimer::timeout, this, &LayersComponent::repolishNameLabel);
    m_maskPreviewTimer = new QTimer(this);
    m_maskPreviewTimer->setSingleShot(true);
    m_maskPreviewTimer->setInterval(1000);
    connect(m_maskPreviewTimer, &QTimer::timeout, this, &LayersComponent::startMasking);
    m_thumbnail->installEventFilter(this);
    m_mask->installEventFilter(this);
    // Needs the link button, the menu button and both pictures, since it gives the first two their
    // menus and the pictures their context menus.
    buildMenus();

    // clicked comes from the user and not from setChecked(), so when showVisibility() sets the
    // button from the model, nothing is written back.
    connect(m_visibility, &QToolButton::clicked, this, &LayersComponent::onVisibilityClicked);
    connect(m_opacityLabel, &ClickableLabel::pressed, this, &LayersComponent::onOpacityButtonClicked);
    connect(this, &LayersComponent::clicked, this, &LayersComponent::onClicked);
    connect(this, &LayersComponent::doubleClicked, this, &LayersComponent::beginNameEdit);
    connect(m_thumbnail, &QToolButton::clicked, this, &LayersComponent::onThumbnailButtonClicked);
    connect(m_mask, &QToolButton::clicked, this, &LayersComponent::onMaskButtonClicked);
    // The brush tools can be opened or closed from outside the row; following the action itself
    // keeps the right picture checked in that case too.
    if (QAction* brush = brushPanelAction())
        connect(brush, &QAction::toggled, this, &LayersComponent::updateSelectState);
    if (model) {
        // The model tells every row about every change; onDataChanged() picks out what concerns
        // this one.
        connect(model, &QAbstractItemModel::dataChanged, this, &LayersComponent::onDataChanged);
        connect(model, &LayersTableModel::currentLayerChanged, this, &LayersComponent::onCurrentLayerChanged);
        // The row's own row may have moved.
        connect(model, &QAbstractItemModel::rowsInserted, this, &LayersComponent::onCurrentLayerChanged);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &LayersComponent::onCurrentLayerChanged);
        connect(model, &LayersTableModel::thumbnailSizeChanged, this, &LayersComponent::onThumbnailSizeChanged);
    }
    refresh();
}

// stopMasking() calls the model only if this row started a preview, so destroying a row does not
// end a preview that another row is showing.
LayersComponent::~LayersComponent()
{
    // The preview must not keep showing the mask of a row that went.
    stopMasking();
    // A popover still open must not outlive its layer.
    if (m_popover)
        m_popover->close();
}

// Asked of the model anew on each call, because a layer can turn into the crop layer or back. An
// invalid index or a missing value counts as an ordinary layer.
bool LayersComponent::isCropAndTransform() const
{
    return m_index.isValid() && m_index.data(LayersTableModel::TransformLayerRole).toBool();
}

// Redraws the whole row from the model. It serves the constructor, changes that name no roles, and
// a layer that changes its kind; smaller changes go through refreshRoles().
void LayersComponent::refresh()
{
    if (!m_model || !m_index.isValid())
        return;
    showName();
    showVisibility();
    showOpacity();
    // Must come before the two pictures are drawn: showThumbnail() renders at the button's icon
    // size, which is set here.
    onThumbnailSizeChanged(m_model->thumbnailSize());
    showThumbnail(m_thumbnail);
    showThumbnail(m_mask);
    // The crop layer has no picture or mask of its own.
    m_thumbnail->setVisible(!isCropAndTransform());
    m_mask->setVisible(!isCropAndTransform());
    m_menuButton->setVisible(!isCropAndTransform());
    updateCropButton();
    updateVisibilityButton();
    updateLinkButton();
    onCurrentLayerChanged();
}

// Only the height of the given size counts; the pictures are squares of it. A height of 64 gives
// 64 x 64 icons in 68 x 68 buttons and a row 69 high. The opacity goes under the name from a
// height of 50 on; at 49 it still stands beside it.
void LayersComponent::onThumbnailSizeChanged(const QSize& thumbnailSize)
{
    if (!m_model || !m_index.isValid())
        return;
    placeOpacity(!isCropAndTransform() && thumbnailSize.height() >= 50);
    const int height = isCropAndTransform() ? kSmallThumbnail : thumbnailSize.height();
    // The panel sizes its list by this height.
    setFixedHeight(height + kRowPadding);
    const QSize size(height, height);
    for (QToolButton* button : {m_thumbnail, m_mask}) {
        button->setIconSize(size);
        button->setFixedSize(size + QSize(4, 4));
    }
}

// Redraws just the parts whose roles changed. The tests are independent, so one call can update
// several parts; roles that the row does not show are ignored.
void LayersComponent::refreshRoles(const QSet<int>& roles)
{
    if (!m_model || !m_index.isValid())
        return;
    // A layer that turns into the crop layer or back changes the whole row.
    if (roles.contains(LayersTableModel::TransformLayerRole)) {
        refresh();
        return;
    }
    if (roles.contains(LayersTableModel::NameRole))
        showName();
    if (roles.contains(LayersTableModel::IntensityRole))
        showOpacity();
    if (roles.contains(LayersTableModel::VisibleRole))
        showVisibility();
    if (roles.contains(LayersTableModel::LayerThumbnailRole))
        showThumbnail(m_thumbnail);
    if (roles.contains(LayersTableModel::MaskThumbnailRole))
        showThumbnail(m_mask);
    if (roles.contains(LayersTableModel::UuidRole) || roles.contains(LayersTableModel::LinkedMaskRole)
        || roles.contains(LayersTableModel::LinkedMaskInvertedRole))
        updateLinkButton();
}

// Sets both the label and the editor from the model. The editor is touched only when its text
// differs, because setText() would lose the cursor position and selection of someone typing.
void LayersComponent::showName()
{
    const QString name = m_index.data(LayersTableModel::NameRole).toString();
    // An undo while renaming shows in the open editor.
    if (m_nameEditor->text() != name) {
        m_nameEditor->setText(name);
        // Puts the start of a long name in view instead of its end.
        m_nameEditor->setCursorPosition(0);
    }
    m_name->setText(name);
    m_name->setToolTip(name);
}

void LayersComponent::showVisibility()
{
    // Follows the layer both ways: a hidden layer must show as hidden after
    // an undo or on the next image. A layer without a stored visibility is
    // shown.
    const QVariant visible = m_index.data(LayersTableModel::VisibleRole);
    // An invalid value means that nothing is stored, which counts as visible; a stored false
    // unchecks the button.
    m_visibility->setChecked(!visible.isValid() || visible.toBool());
}

void LayersComponent::showOpacity()
{
    const QVariant intensity = m_index.data(LayersTableModel::IntensityRole);
    // The stored value may have a fraction: 49.6 shows as 50%. Without a stored value the layer
    // counts as 100%. Only %1 is replaced by arg(); the last percent sign is shown as it is.
    m_opacity->setButtonText(QStringLiteral("%1%").arg(intensity.isValid() ? qRound(intensity.toDouble()) : 100));
    m_opacity->setVisible(!isCropAndTransform());
}

// Chooses the role by the button it is given, so anything but the layer picture's button gets the
// mask. A missing picture arrives as a null pixmap, which setThumbnailIcon() draws as an empty
// square.
void LayersComponent::showThumbnail(QToolButton* button)
{
    setThumbnailIcon(button,
                     m_index.data(button == m_thumbnail ? LayersTableModel::LayerThumbnailRole
                                                        : LayersTableModel::MaskThumbnailRole)
                         .value<QPixmap>(),
                     button->iconSize());
}

// Tells three cases apart by row. For a layer at row 3, a change of rows 2 to 5 covers it and
// redraws it, a change of rows 1 to 2 lies below and can only affect the link's tool tip, and a
// change of rows 4 to 6 does not concern it.
void LayersComponent::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                    const QVector<int>& roles)
{
    if (!m_index.isValid())
        return;
    if (topLeft.row() <= m_index.row() && m_index.row() <= bottomRight.row()) {
        // Set while the opacity slider is held. The roles are only noted then, and
        // replayDeferredChanges() draws them once on release instead of on each move.
        if (m_deferUpdates) {
            // A change without roles among them makes the replay a whole refresh.
            m_pendingAll = m_pendingAll || roles.isEmpty();
            for (int role : roles)
                m_pendingRoles.insert(role);
            m_updatePending = true;
        } else if (roles.isEmpty()) {
            // In Qt an empty role list means that anything may have changed.
            refresh();
        } else {
            refreshRoles(QSet<int>(roles.begin(), roles.end()));
        }
    } else if (topLeft.row() < m_index.row()) {
        // The linked layer's name is in the tool tip.
        updateLinkButton();
    }
}

// Runs for a new current layer and also when rows come or go, since either can change whether this
// row's number is the current one. The property is compared first so that rows whose state stays
// the same are not restyled.
void LayersComponent::onCurrentLayerChanged()
{
    if (!m_model || !m_index.isValid())
        return;
    const bool current = m_model->currentLayer() == m_index.row();
    if (m_name->property("IsCurrentLayer").toBool() != current) {
        m_name->setProperty("IsCurrentLayer", current);
        // A running timer is not started again, so changes at 0, 10 and 30 ms lead to one
        // restyling at about 50 ms. It reads the property at that time and so shows the last
        // state.
        if (!m_repolishTimer->isActive())
            m_repolishTimer->start();
    }
    // Another layer became current: an open editor simply goes.
    if (!current && isEditingName()) {
        // Cleared before the page changes: the editor then loses the focus and may report
        // editingFinished, which endNameEdit() ignores once this is false. The typed text is not
        // written; beginNameEdit() loads the stored name again next time.
        m_renaming = false;
        m_nameStack->setCurrentIndex(0);
    }
    updateSelectState();
}

void LayersComponent::repolishNameLabel()
{
    repolish(m_name);
}

// The button has already flipped when clicked arrives, so the argument is the new visibility,
// ready to be stored.
void LayersComponent::onVisibilityClicked(bool checked)
{
    if (!m_model || !m_index.isValid())
        return;
    // Written on the row's own index, the crop row included: making it
    // current for the write and back would add two undo steps of layer
    // choice around the one toggle, since a change of the current layer is
    // a step of its own here.
    m_model->setData(m_index, checked, LayersTableModel::VisibleRole);
    // Comes after the write, so that the new value is in place when the step is taken. Renaming
    // and the opacity keep the same order.
    m_model->addUndoStep();
    if (isCropAndTransform())
        emit cropRotateVisibilityChanged();
}

// Only the crop row can be locked, and only when the panel says so; the button of an ordinary
// layer stays enabled.
void LayersComponent::updateVisibilityButton()
{
    m_visibility->setEnabled(!(isCropAndTransform() && m_panel && m_panel->isCropRowVisibilityLocked()));
}

// With a default action the button takes over the tool's icon, text and checked state and triggers
// it when clicked. The button shows only on the crop row, and only while the panel has a tool to
// offer.
void LayersComponent::updateCropButton()
{
    QAction* tool = isCropAndTransform() ? transformToolAction() : nullptr;
    if (tool && m_cropButton->defaultAction() != tool)
        m_cropButton->setDefaultAction(tool);
    m_cropButton->setVisible(tool);
}

// Looks for the tool again whenever the row is shown, since the panel may have had none to give
// while the row was being built.
void LayersComponent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateCropButton();
}

QAction* LayersComponent::transformToolAction() const
{
    return m_panel ? m_panel->transformToolAction() : nullptr;
}

// Takes a position on the screen and measures it from the label's left edge. With a name 60 wide
// in a label 200 wide, a click at 60 is on the name and one at 61 is not. onClicked() uses this to
// decide whether to start renaming.
bool LayersComponent::isOnNameText(const QPoint& globalPosition) const
{
    // An elided name anywhere; a short one not in the empty space right of it.
    const QPoint at = m_name->mapFromGlobal(globalPosition);
    if (!m_name->rect().contains(at))
        return false;
    return m_name->isElided() || at.x() <= m_name->fontMetrics().horizontalAdvance(m_name->text());
}

// Moves the opacity between the name's row and the column under the name. Where it stands now is
// read from the layout itself, and nothing moves when it is already in place, so this may be
// called on every size change.
void LayersComponent::placeOpacity(bool underName)
{
    // Tall thumbnails leave room for the opacity, labelled, under the name.
    const bool placedUnder = m_nameColumn->indexOf(m_opacityHolder) >= 0;
    if (underName != placedUnder) {
        if (underName) {
            m_nameRow->removeWidget(m_opacityHolder);
            // Position 2 lies between the name at 1 and the lower spacer, so the name and the
            // opacity are centred together as one block.
            m_nameColumn->insertWidget(2, m_opacityHolder);
        } else {
            m_nameColumn->removeWidget(m_opacityHolder);
            m_nameRow->addWidget(m_opacityHolder);
        }
    }
    m_opacityLabel->setVisible(underName);
}

// Works in device pixels and draws in logical ones. For a size of 50 at a ratio of 2, the canvas
// is 100 x 100 pixels; a 200 x 100 picture is scaled by 0.5 to 100 x 50. The offsets are then (49
// - 49) / 2 = 0 across and (49 - 24) / 2 = 12.5, rounded to 13, down.
void LayersComponent::setThumbnailIcon(QToolButton* button, const QPixmap& picture, const QSize& size)
{
    // A square of the icon size, the picture fitted and centred in it; an
    // empty square while there is no picture.
    const qreal ratio = button->devicePixelRatioF();
    QPixmap canvas(qRound(size.width() * ratio), qRound(size.height() * ratio));
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    if (!picture.isNull()) {
        // The smaller of the two ratios makes the whole picture fit. It can be above 1, so a
        // picture smaller than the canvas is enlarged.
        const float fit = float(std::min(double(canvas.width()) / picture.width(),
                                         double(canvas.height()) / picture.height()));
        // Both sides are already multiplied by the same factor, so the proportions hold without Qt
        // keeping them.
        const QPixmap scaled = picture.scaled(int(picture.width() * fit), int(picture.height() * fit),
                                              Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QRect outer = canvas.rect();
        const QRect inner = scaled.rect();
        const int x = qRound(((outer.left() + outer.right()) / 2 - (inner.right() - inner.left()) / 2) / ratio);
        const int y = qRound(((outer.top() + outer.bottom()) / 2 - (inner.bottom() - inner.top()) / 2) / ratio);
        QPainter painter(&canvas);
        QPixmap placed = scaled;
        // The painter counts in logical units because the canvas has a pixel ratio. The picture
        // needs the same ratio, or it would be drawn at twice its size where the ratio is 2.
        placed.setDevicePixelRatio(ratio);
        painter.drawPixmap(QPoint(x, y), placed);
    }
    button->setIcon(QIcon(canvas));
}

QAction* LayersComponent::brushPanelAction() const
{
    return m_panel ? m_panel->brushPanelAction() : nullptr;
}

// On the current row exactly one of the two pictures is checked: the mask while the brush tools
// are open, otherwise the layer. On other rows neither is. Without a brush action the layer's
// picture is the one checked.
void LayersComponent::updateSelectState()
{
    const bool current = m_model && m_index.isValid() && m_model->currentLayer() == m_index.row();
    QAction* brush = brushPanelAction();
    const bool masking = brush && brush->isChecked();
    m_thumbnail->setChecked(current && !masking);
    m_mask->setChecked(current && masking);
}

// Returns true when the click is to be dropped because the tool panel is still sliding. The panel
// is found through a property of the brush action; where there is none, clicks go through as
// usual.
bool LayersComponent::undoClickWhileToolPanelMoves(QToolButton* button, bool checked)
{
    QAction* brush = brushPanelAction();
    auto* toolPanel = brush ? qobject_cast<ControlPanel*>(qvariant_cast<QObject*>(brush->property("ToolbarControlPanel")))
                            : nullptr;
    if (!toolPanel || toolPanel->animation()->state() != QAbstractAnimation::Running)
        return false;
    // The button flipped itself before the click was reported, so it is set back to what it was.
    button->setChecked(!checked);
    return true;
}

// Choosing the picture means editing the adjustments, so the brush tools must end up closed. With
// the tools open, the picture is unchecked; the click checks it, both states are then true, and
// the action is triggered. With the tools already closed, only the current layer changes.
void LayersComponent::onThumbnailButtonClicked(bool checked)
{
    if (!m_model || !m_index.isValid() || undoClickWhileToolPanelMoves(m_thumbnail, checked))
        return;
    QAction* brush = brushPanelAction();
    const bool current = m_model->currentLayer() == row();
    // The current layer's adjustments stay chosen when clicked again.
    if (!checked && current && !(brush && brush->isChecked())) {
        m_thumbnail->setChecked(true);
        return;
    }
    if (!current)
        m_model->setCurrentLayer(row());
    // By now the change of layer may have reset the button through updateSelectState(). The
    // decision below therefore uses the state passed with the click, not the button's own.
    emit grabDeleteContext();
    if (brush && brush->isChecked() == checked)
        brush->trigger();
    // The button changed its own check mark when clicked; this puts both pictures back in line
    // with the model and the brush action, even when neither of them changed.
    updateSelectState();
}

// The counterpart of the layer picture's click: here the brush tools must end up open. The click
// checks the mask, and if the action is still unchecked it is triggered. Clicking the mask again
// while it is being edited leaves it chosen. Without a brush action the layer becomes current, but
// the mask does not stay checked.
void LayersComponent::onMaskButtonClicked(bool checked)
{
    if (!m_model || !m_index.isValid() || undoClickWhileToolPanelMoves(m_mask, checked))
        return;
    Analytics::track(QStringLiteral("Layers"), QStringLiteral("Mask Clicked"));
    QAction* brush = brushPanelAction();
    const bool current = m_model->currentLayer() == row();
    if (!checked && current && brush && brush->isChecked()) {
        m_mask->setChecked(true);
        return;
    }
    if (!current)
        m_model->setCurrentLayer(row());
    emit grabDeleteContext();
    if (brush && brush->isChecked() != checked)
        brush->trigger();
    updateSelectState();
}

// Kind 1 marks the row's body and kind 2 the divider above it; any other value clears both marks.
// Both parts are restyled each time, since going from one kind to the other changes both.
void LayersComponent::setDropIndicator(int kind)
{
    m_dropIndicator = kind;
    m_divider->setProperty("DropIndicator", kind == 2);
    m_body->setProperty("DropIndicator", kind == 1);
    repolish(m_divider);
    repolish(m_body);
}

namespace {

// Shared by every row: one popover at a time, and none reopened by the
// click that closed it.
bool popoverClosing = false;

} // namespace

// True from the moment a popover opens until about 50 ms after its exec() returns, and so also
// while one is open.
bool LayersComponent::popoverJustClosed()
{
    return popoverClosing;
}

void LayersComponent::onOpacityButtonClicked()
{
    // The empty menu only carries the click: it goes again at once.
    QTimer::singleShot(0, this, [this] {
        if (QMenu* menu = m_opacity->menu())
            menu->hide();
    });
    // The click that closed a popover over the button opens none.
    if (popoverClosing || !m_model || !m_index.isValid())
        return;
    // The row becomes current before the slider appears, so the rest of the window shows the layer
    // whose opacity is being changed.
    m_model->setCurrentLayer(row());
    // This slot can be running inside the menu's aboutToShow. Opening from the event loop lets the
    // menu finish first, instead of running the popover within it.
    QTimer::singleShot(0, this, &LayersComponent::showOpacityPopover);
}

// Runs the popover to its end and then tidies up. The conditions are tested again here because
// time has passed since the click: the layer may have gone, or a second queued call may find the
// popover already open.
void LayersComponent::showOpacityPopover()
{
    if (!m_model || !m_index.isValid() || m_popover || popoverClosing)
        return;
    const QVariant intensity = m_index.data(LayersTableModel::IntensityRole);
    auto* popover = new OpacityPopover(m_body->width(), intensity.isValid() ? qRound(intensity.toDouble()) : 100,
                                       this);
    m_popover = popover;
    IntSliderControl* slider = popover->slider();
    // A persistent index moves along with its layer when rows come or go and turns invalid when
    // the layer is removed. The slider's handlers use it to write to the layer that the popover
    // was opened for.
    const QPersistentModelIndex index = m_index;
    QPointer<LayersTableModel> model = m_model;
    connect(slider, &IntSliderControl::ValueChanged, this, [this, model, index](int, const QVariant& value) {
        if (!model || !index.isValid())
            return;
        const QVariant stored = index.data(LayersTableModel::IntensityRole);
        // Compared as shown, in whole percent: a stored 49.6 counts as 50, so a slider reporting
        // 50 writes nothing and the fraction is kept.
        if (value.toInt() == (stored.isValid() ? qRound(stored.toDouble()) : 100)) {
            m_opacityChanged = false;
            return;
        }
        // Sent before the write, while the model still holds the old opacity.
        emit blendChangeOffered({ qMakePair(EditKey::LayerIntensity, QVariant(value.toInt())) });
        model->setData(index, value.toInt(), LayersTableModel::IntensityRole);
        m_opacityChanged = true;
        // Set directly, because the row's own redraws are held back while the slider is down;
        // otherwise the percentage would stand still during the drag.
        m_opacity->setButtonText(QStringLiteral("%1%").arg(value.toInt()));
    });
    // Pressing starts the holding back and releasing ends it. A value typed without the mouse does
    // not pass through here, so its changes are drawn at once.
    connect(slider, &SliderControl::mouseWentDown, this, [this] { m_deferUpdates = true; });
    connect(slider, &SliderControl::mouseWasReleased, this, &LayersComponent::replayDeferredChanges);
    // One undo step per drag or typed value, not per move.
    connect(slider, &IntSliderControl::AddUndoStep, this, [this, model] {
        if (model && m_opacityChanged)
            model->addUndoStep();
    });
    // exec() runs an event loop of its own, in which this row can be deleted. After it, members
    // may be touched only once this pointer has been checked.
    const QPointer<LayersComponent> self(this);
    const QPointer<OpacityPopover> shown(popover);
    // Raised before exec(), so that a click on any row's opacity button while the popover is up or
    // just closing opens no other.
    popoverClosing = true;
    popover->exec(QRect(m_body->mapToGlobal(QPoint(0, 0)), m_body->size()));
    // No context: the flag clears even when the row went meanwhile.
    QTimer::singleShot(50, [] { popoverClosing = false; });
    // The row may have gone with its layer while the popover ran, and taken
    // the popover with it: nothing of it is touched then.
    if (self && shown && shown == m_popover.data())
        delete shown.data();
    // Closed with the slider still held: what waited is shown now.
    if (self && m_deferUpdates)
        replayDeferredChanges();
}

// The collected state is copied and cleared before anything is drawn, so the next drag starts
// empty. If only the intensity was noted, just the opacity is redrawn; if nothing was noted, or a
// change came without roles, the whole row is.
void LayersComponent::replayDeferredChanges()
{
    m_deferUpdates = false;
    const QSet<int> roles = m_pendingRoles;
    const bool all = m_pendingAll || !m_updatePending;
    m_pendingRoles.clear();
    m_pendingAll = false;
    m_updatePending = false;
    if (all)
        refresh();
    else
        refreshRoles(roles);
}

// Starts and stops the hover timers for the two pictures and catches Escape in the name editor.
// The pictures' events are passed on, so the buttons go on working normally.
bool LayersComponent::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_thumbnail || watched == m_mask) {
        const bool enter = event->type() == QEvent::Enter || event->type() == QEvent::HoverEnter;
        const bool leave = event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave;
        // Entering starts the one-second wait and leaving stops it, so a pointer that merely
        // passes over shows nothing. For the mask, leaving must also end a preview that is already
        // on, hence cancelMasking().
        if (watched == m_thumbnail && enter)
            m_descriptionTimer->start();
        else if (watched == m_thumbnail && leave)
            m_descriptionTimer->stop();
        else if (watched == m_mask && enter)
            m_maskPreviewTimer->start();
        else if (watched == m_mask && leave)
            cancelMasking();
        return QWidget::eventFilter(watched, event);
    }
    if (watched == m_nameEditor && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Drops the typed name. The key is consumed here and so does not travel on to the editor
        // or the widgets around it.
        endNameEdit(false);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Presses that the row's own buttons do not take come here.
void LayersComponent::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPosition = event->localPos();
        m_dragStarted = false;
    }
}

// Starts at most one drag per press. The distance is the sum of both directions: where the
// platform's limit is 10, a move of 6 across and 4 down starts a drag.
void LayersComponent::mouseMoveEvent(QMouseEvent* event)
{
    // Shift may be held for a drag; any other modifier starts none.
    if (!(event->buttons() & Qt::LeftButton) || (event->modifiers() & ~Qt::ShiftModifier))
        return;
    // A null position means that no press was recorded here; the distance is then counted from
    // this first move.
    if (m_pressPosition.isNull())
        m_pressPosition = event->localPos();
    const QPointF moved = event->localPos() - m_pressPosition;
    if (std::abs(moved.x()) + std::abs(moved.y()) >= QApplication::startDragDistance() && !m_dragStarted) {
        // Set before the signal, since a handler may run the whole drag before it returns; moves
        // arriving in the meantime must not start another.
        m_dragStarted = true;
        emit startDrag(event->modifiers());
    }
}

// Turns a press and release on the row into clicked, unless the row was dragged, the release
// belongs to a double click that was not cleared, or the pointer left the row. The flags are reset
// in passing, ready for the next press.
void LayersComponent::mouseReleaseEvent(QMouseEvent* event)
{
    const bool doubleClick = m_doubleClickSeen;
    m_doubleClickSeen = false;
    if (event->button() != Qt::LeftButton)
        return;
    // The drag itself takes the release; one that still comes is no click.
    const bool dragged = m_dragStarted;
    m_dragStarted = false;
    m_pressPosition = QPointF();
    if (!dragged && !doubleClick && rect().contains(event->localPos().toPoint())) {
        // clicked carries no position, so it is kept here for onClicked(), which needs it to tell
        // the name from the space beside it.
        m_clickPosition = event->globalPos();
        emit clicked();
    }
}

void LayersComponent::mouseDoubleClickEvent(QMouseEvent*)
{
    // Renaming clears the flag again, so that the release still clicks; on
    // the crop row, which is not renamed, the click is swallowed.
    m_doubleClickSeen = true;
    // The flag has to be set before this signal, because beginNameEdit() runs directly from it and
    // clears the flag. Set afterwards, it would stay on and swallow a later click.
    emit doubleClicked();
}

// The first click on a layer makes it current; a click on the name of the layer that is already
// current starts renaming. A click beside the name of the current layer does neither.
void LayersComponent::onClicked()
{
    if (!m_model || !m_index.isValid())
        return;
    // The crop-and-transform row opens its tool instead of being chosen.
    if (isCropAndTransform()) {
        if (QAction* tool = transformToolAction())
            tool->trigger();
        return;
    }
    if (m_model->currentLayer() != row())
        m_model->setCurrentLayer(row());
    else if (isOnNameText(m_clickPosition))
        beginNameEdit();
    emit grabDeleteContext();
}

// Builds the menus for the adjustments, the mask, the link and the layer, then gathers three of
// them under the row's menu button. Entries whose state depends on the clipboard, the kind of
// layer or the links are brought up to date as each menu opens.
void LayersComponent::buildMenus()
{
    // Adds an entry that works on this row. The row's number is read when the entry is chosen and
    // not when the menu is built, so it is still right after layers were inserted or removed.
    const auto add = [this](QMenu* menu, const QString& text, std::function<void(LayersTableModel*, int)> effect) {
        QAction* action = menu->addAction(text);
        connect(action, &QAction::triggered, this, [this, effect] {
            if (m_model && m_index.isValid())
                effect(m_model, row());
        });
        return action;
    };
    m_adjustmentsMenu = new QMenu(tr("Adjustments"), this);
    add(m_adjustmentsMenu, tr("Copy Adjustments"), [](LayersTableModel* m, int r) { m->copyLayerAdjustments(r); });
    m_pasteAdjustments =
        add(m_adjustmentsMenu, tr("Paste Adjustments"), [](LayersTableModel* m, int r) { m->pasteLayerAdjustments(r); });
    add(m_adjustmentsMenu, tr("Reset Adjustments"), [](LayersTableModel* m, int r) { m->resetLayerAdjustments(r); });
    m_maskMenu = new QMenu(tr("Mask"), this);
    add(m_maskMenu, tr("Copy Mask"), [](LayersTableModel* m, int r) { m->copyLayerMask(r); });
    m_pasteMask = add(m_maskMenu, tr("Paste Mask"), [](LayersTableModel* m, int r) { m->pasteLayerMask(r); });
    add(m_maskMenu, tr("Invert Mask"), [](LayersTableModel* m, int r) { m->invertLayerMask(r); });
    m_resetMask = add(m_maskMenu, tr("Reset Mask"), [](LayersTableModel* m, int r) { m->resetLayerMask(r); });
    // Must follow the Reset Mask entry, which it uses as its landmark for the position.
    placeMaskToPolygon();
    if (!m_toPolygon)
        LogToConsole(QStringLiteral("LayersComponent: no \"maskToPolygon\" action; the mask menu goes without it"));
    m_linkMenu = new QMenu(tr("Link Mask"), this);
    // Owned by the row and not by the link menu, because that menu is cleared on every opening and
    // deletes the actions it owns.
    m_invertedAction = new QAction(tr("Inverted"), this);
    m_invertedAction->setCheckable(true);
    connect(m_invertedAction, &QAction::triggered, this, &LayersComponent::onInvertLinkedMaskActionTriggered);
    // Only the submenu's place in the mask menu depends on the setting. The link menu itself is
    // made in any case, as the link button uses it too.
    if (showLinkedMaskOptions()) {
        m_maskMenu->addSeparator();
        m_maskMenu->addMenu(m_linkMenu);
    }
    m_linkButton->setMenu(m_linkMenu);

    m_layerMenu = new QMenu(tr("Layer"), this);
    // The entries in this list are hidden on the crop row. Delete Layer is left out of it, since
    // the crop layer can be deleted as well.
    m_adjustmentLayerOnly << add(m_layerMenu, tr("Copy Layer"), [](LayersTableModel* m, int r) { m->copyLayer(r); });
    QAction* paste = add(m_layerMenu, tr("Paste Layer"), [](LayersTableModel* m, int r) { m->pasteLayer(r); });
    m_adjustmentLayerOnly << paste;
    m_adjustmentLayerOnly << add(m_layerMenu, tr("Insert Layer"),
                                 [](LayersTableModel* m, int r) { m->insertLayer(r, false, QString()); });
    QAction* insertCopied = add(m_layerMenu, tr("Insert Layer from Clipboard"),
                                [](LayersTableModel* m, int r) { m->insertLayerFromClipboard(r); });
    m_adjustmentLayerOnly << insertCopied;
    m_needsClipboard << paste << insertCopied;
    m_adjustmentLayerOnly << add(m_layerMenu, tr("Reset Layer"), [](LayersTableModel* m, int r) { m->resetLayer(r); });
    m_renameAction = m_layerMenu->addAction(tr("Rename Layer"));
    connect(m_renameAction, &QAction::triggered, this, &LayersComponent::beginNameEdit);
    m_adjustmentLayerOnly << m_renameAction;
    m_adjustmentLayerOnly << add(m_layerMenu, tr("Duplicate Layer"), [](LayersTableModel* m, int r) {
        Analytics::track(QStringLiteral("Layers"), QStringLiteral("Duplicate"));
        m->duplicateLayer(r);
    });
    m_deleteAction = add(m_layerMenu, tr("Delete Layer"), [this](LayersTableModel* m, int r) {
        Analytics::track(QStringLiteral("Layers"), QStringLiteral("Delete"));
        // The crop-and-transform tool is left before its layer can go.
        QAction* tool = transformToolAction();
        // Applies whichever layer is deleted, not only the crop row: a checked action means that
        // the tool is open.
        if (tool && tool->isChecked())
            tool->trigger();
        m->removeRows(r, 1);
    });

    m_rowMenu = new QMenu(this);
    m_rowMenu->addMenu(m_layerMenu);
    m_rowMenu->addMenu(m_adjustmentsMenu);
    m_rowMenu->addMenu(m_maskMenu);
    m_rowMenu->addSeparator();
    // These actions belong to the panel and are shared between the rows, so a choice made in one
    // row's menu applies to the panel's size.
    if (m_panel && m_panel->thumbnailSizeActions())
        m_rowMenu->addActions(m_panel->thumbnailSizeActions()->actions());
    m_menuButton->setMenu(m_rowMenu);

    connect(m_adjustmentsMenu, &QMenu::aboutToShow, this, &LayersComponent::onThumbnailMenuAboutToShow);
    connect(m_maskMenu, &QMenu::aboutToShow, this, &LayersComponent::onMaskMenuAboutToShow);
    connect(m_linkMenu, &QMenu::aboutToShow, this, &LayersComponent::onLinkedMaskMenuAboutToShow);
    connect(m_layerMenu, &QMenu::aboutToShow, this, &LayersComponent::onLayerMenuAboutToShow);
    for (QToolButton* button : {m_thumbnail, m_mask}) {
        // With this policy a right click on a picture asks for that picture's own menu. Otherwise
        // the request would go on to the row, and contextMenuEvent() would open the layer menu.
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        QMenu* menu = button == m_thumbnail ? m_adjustmentsMenu : m_maskMenu;
        connect(button, &QWidget::customContextMenuRequested, this,
                [button, menu](const QPoint& at) { menu->popup(button->mapToGlobal(at)); });
    }
    updateLinkButton();
}

// Read from the settings on each call and off unless switched on there. The button follows a
// change at its next update, while the mask menu's submenu is decided once, when the row is built.
bool LayersComponent::showLinkedMaskOptions()
{
    return QSettings().value(QStringLiteral("Debug/ShowLinkedMaskOptions"), false).toBool();
}

void LayersComponent::onThumbnailMenuAboutToShow()
{
    LayerClipboard* clipboard = m_model ? m_model->clipboard() : nullptr;
    m_pasteAdjustments->setEnabled(clipboard && clipboard->hasSettings());
}

void LayersComponent::showRenderParametersDescription()
{
    if (!m_model || !m_index.isValid())
        return;
    // A layer with nothing to describe gives an empty text, and then no tool tip appears.
    const QString text = m_model->renderParametersDescription(row());
    if (!text.isEmpty())
        QToolTip::showText(QCursor::pos(), text, m_thumbnail);
}

// Runs once the pointer has rested on the mask for a second. The flag keeps it from starting twice
// and records that this row owes the model a restoreMaskDisplay().
void LayersComponent::startMasking()
{
    if (m_maskPreviewActive || !m_model || !m_index.isValid())
        return;
    m_model->showLayerMask(row());
    m_maskPreviewActive = true;
}

void LayersComponent::stopMasking()
{
    if (!m_maskPreviewActive)
        return;
    m_maskPreviewActive = false;
    if (m_model)
        m_model->restoreMaskDisplay();
}

// Covers both stages: a preview still waiting for its second is called off, and one already
// showing is ended.
void LayersComponent::cancelMasking()
{
    m_maskPreviewTimer->stop();
    stopMasking();
}

// Finds the conversion action of the window this row belongs to and puts it in the mask menu,
// replacing one found earlier. It is called while building and again at each opening; when the
// same action, or again none, is found, the menu stays as it is.
void LayersComponent::placeMaskToPolygon()
{
    // The brush control owns the conversion; the menu only offers it. A row
    // is made before the panel places it: until then its panel tells the
    // window, and the menu looks again as it opens.
    const QObject* inWindow = parentWidget() || !m_panel ? static_cast<const QObject*>(this) : m_panel.data();
    ShortcutManager* shortcuts = ShortcutManager::instance();
    QAction* own = shortcuts ? shortcuts->actionForWindow(QStringLiteral("maskToPolygon"), inWindow) : nullptr;
    if (own == m_toPolygon)
        return;
    const QList<QAction*> entries = m_maskMenu->actions();
    // Goes right after Reset Mask. If that is the last entry, value() is past the end and returns
    // null, and insertAction() then appends; if the link menu's separator follows, the action
    // lands in front of it.
    if (own)
        m_maskMenu->insertAction(entries.value(entries.indexOf(m_resetMask) + 1), own);
    if (m_toPolygon)
        m_maskMenu->removeAction(m_toPolygon);
    m_toPolygon = own;
}

void LayersComponent::onMaskMenuAboutToShow()
{
    // The menu may open while the pointer still rests on the mask, so a waiting or running preview
    // is ended first.
    cancelMasking();
    placeMaskToPolygon();
    LayerClipboard* clipboard = m_model ? m_model->clipboard() : nullptr;
    m_pasteMask->setEnabled(clipboard && clipboard->hasMask());
    // Only a layer with a layer below has a mask to borrow.
    m_linkMenu->setEnabled(m_index.isValid() && row() > 0);
}

void LayersComponent::onLayerMenuAboutToShow()
{
    if (!m_model || !m_index.isValid())
        return;
    const bool crop = isCropAndTransform();
    LayerClipboard* clipboard = m_model->clipboard();
    const bool hasMask = clipboard && clipboard->hasMask();
    const bool hasSettings = clipboard && clipboard->hasSettings();
    for (QAction* action : qAsConst(m_adjustmentLayerOnly))
        action->setVisible(!crop);
    // Either kind of content is enough for pasting a layer, whereas the mask and adjustment menus
    // each ask for their own kind.
    for (QAction* action : qAsConst(m_needsClipboard))
        action->setEnabled(hasMask || hasSettings);
    // The crop layer may always go; an adjustment layer only while another
    // remains.
    m_deleteAction->setEnabled(crop || m_model->layerCount() > 1);
}

// Returns the id of the linked layer, or an empty string when there is no usable link. For the
// layer at row 2, a link to row 0 or 1 is returned, while one to itself, to row 3 or to a deleted
// layer gives an empty string.
QString LayersComponent::linkedMaskUuid() const
{
    if (!m_model || !m_index.isValid())
        return QString();
    const QString linked = m_index.data(LayersTableModel::LinkedMaskRole).toString();
    if (linked.isEmpty())
        return QString();
    // Only a layer below counts: a stale, forward or self link is none.
    for (int below = 0; below < row(); ++below)
        if (m_model->index(below, 0).data(LayersTableModel::UuidRole).toString() == linked)
            return linked;
    return QString();
}

// Writes the link into the tool tip, for example "Linked to: Sky, inverted", and shows the button
// only when there is such a text and the options are switched on. It must run again when a layer
// below changes, as its name may be the one shown.
void LayersComponent::updateLinkButton()
{
    if (!m_linkButton)
        return;
    const QString linked = linkedMaskUuid();
    QString tip;
    if (!linked.isEmpty()) {
        // A non-empty id means that linkedMaskUuid() found a valid index and a matching layer
        // below, so the model needs no further check here.
        for (int below = row() - 1; below >= 0; --below) {
            const QModelIndex other = m_model->index(below, 0);
            if (other.data(LayersTableModel::UuidRole).toString() != linked)
                continue;
            tip = tr("Linked to: %1").arg(other.data(LayersTableModel::NameRole).toString());
            if (m_index.data(LayersTableModel::LinkedMaskInvertedRole).toBool())
                tip += QStringLiteral(", ") + tr("inverted");
            break;
        }
    }
    m_linkButton->setToolTip(tip);
    m_linkButton->setVisible(!tip.isEmpty() && showLinkedMaskOptions());
}

// Rebuilt at each opening, because layers may have been added, removed or renamed. It lists the
// layers below this one, the nearest first: for row 3 these are rows 2, 1 and 0.
void LayersComponent::onLinkedMaskMenuAboutToShow()
{
    m_linkMenu->clear();
    if (!m_model || !m_index.isValid())
        return;
    const QString linked = linkedMaskUuid();
    bool anyChecked = false;
    for (int below = row() - 1; below >= 0; --below) {
        const QModelIndex other = m_model->index(below, 0);
        QAction* action = m_linkMenu->addAction(MenuText::literal(other.data(LayersTableModel::NameRole).toString()));
        const QString uuid = other.data(LayersTableModel::UuidRole).toString();
        // The entry carries the layer's id and not its row number, so the link does not depend on
        // the order of the layers.
        action->setData(uuid);
        action->setCheckable(true);
        // The test for an empty link matters: without it, a layer that has no id would match a
        // missing link and appear checked.
        action->setChecked(!linked.isEmpty() && uuid == linked);
        anyChecked = anyChecked || action->isChecked();
        connect(action, &QAction::triggered, this, &LayersComponent::onLinkedMaskActionTriggered);
    }
    // Inverting makes sense only with a link, so the entry appears only when one of the layers is
    // checked.
    if (anyChecked) {
        m_linkMenu->addSeparator();
        m_invertedAction->setChecked(m_index.data(LayersTableModel::LinkedMaskInvertedRole).toBool());
        m_linkMenu->addAction(m_invertedAction);
    }
}

void LayersComponent::onLinkedMaskActionTriggered(bool checked)
{
    // sender() is valid only while a signal is being delivered, so this must be reached from a
    // menu entry; called directly, it finds no action and returns.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || !m_model || !m_index.isValid())
        return;
    // Unchecking the linked layer removes the link.
    m_model->setLinkedMask(row(), checked ? action->data().toString() : QString());
}

// The new check state is not used: the model flips what it holds, and the entry is set from the
// model again at the next opening.
void LayersComponent::onInvertLinkedMaskActionTriggered(bool)
{
    if (m_model && m_index.isValid())
        m_model->invertLinkedMask(row());
}

// Reached by right clicks elsewhere on the row; the two pictures open their own menus.
void LayersComponent::contextMenuEvent(QContextMenuEvent* event)
{
    m_layerMenu->popup(event->globalPos());
}

// Opens the editor in place of the label. A second call while renaming does nothing, so the click
// that ends a double click does not reset what is being edited.
void LayersComponent::beginNameEdit()
{
    if (!m_model || !m_index.isValid() || isEditingName() || isCropAndTransform())
        return;
    m_nameEditor->setText(m_index.data(LayersTableModel::NameRole).toString());
    m_renaming = true;
    m_nameStack->setCurrentIndex(1);
    // Moving to the end and then home with marking selects the whole name with the cursor at its
    // start: typing replaces it, and the beginning of a long name stays in view.
    m_nameEditor->end(false);
    m_nameEditor->home(true);
    // Comes after the page switch, since a widget on a hidden page cannot take the focus.
    m_nameEditor->setFocus();
    m_doubleClickSeen = false;
}

bool LayersComponent::isEditingName() const
{
    return m_renaming;
}

// Null unless the row is being renamed, so callers must check the result.
QLineEdit* LayersComponent::nameEditor() const
{
    return isEditingName() ? m_nameEditor : nullptr;
}

// Ends renaming, whether by Return, loss of focus or cancelling. A cancelled edit puts the stored
// name back into the editor; a committed one is written to the model as a single undo step.
void LayersComponent::endNameEdit(bool commit)
{
    if (!isEditingName())
        return;
    // Over first: the editor losing the focus as its page goes ends nothing more.
    m_renaming = false;
    m_nameStack->setCurrentIndex(0);
    // As typed: blanks kept, an empty name included.
    const QString name = m_nameEditor->text();
    if (!commit) {
        m_nameEditor->setText(m_index.data(LayersTableModel::NameRole).toString());
        m_nameEditor->clearFocus();
        return;
    }
    // An unchanged name writes nothing, so opening the editor and leaving it again adds no undo
    // step.
    if (m_model && m_index.isValid() && name != m_index.data(LayersTableModel::NameRole).toString()) {
        m_model->setData(m_index, name, LayersTableModel::NameRole);
        m_model->addUndoStep();
    }
}
