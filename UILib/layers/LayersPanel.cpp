/*
 * Shows the layers of a LayersTableModel as a stack of row widgets and turns drags over them into
 * changes of the model. m_rows is kept in model order, while the layout holds the same widgets
 * reversed, so row 0 stands at the bottom. User actions go to the model, and its reset, insert,
 * remove and move signals come back to update the rows, the header's name and the list's height. A
 * layer drag runs inside onStartDrag: dragMoveEvent and dropEvent both ask computeDropTarget, and
 * a move made by the drop rebuilds the rows only once the drag has ended. Steps that depend on
 * finished layouts are put off with short timers.
 */
#include "LayersPanel.h"

#include "Analytics.h"
#include "ContextGrabber.h"
#include "ElidedLabel.h"
#include "LayerPresetParameterControl.h"
#include "LayerClipboard.h"
#include "LayersComponent.h"
#include "LayersTableModel.h"
#include "StyleManager.h"
#include "WheellessScrollArea.h"

#include <QActionGroup>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Height of the strips at a row's top and bottom where a preset drop means between rows and not
// onto the row.
constexpr int kEdge = 6;
// The crop row keeps this height whatever thumbnail size is chosen in the menu.
constexpr int kSmallThumbnail = 24;
// Added to each row's thumbnail height in updateListHeight; it has to agree with what a row really
// takes, or the list comes out too short or too tall.
constexpr int kRowPadding = 5;

// Style sheet rules that test a dynamic property are not applied again when the property changes,
// so the widget is polished anew to show it.
void repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace

// The rows are built last, because buildRows, onCurrentLayerChanged and updateListHeight use the
// layouts, buttons and preset control made before them.
LayersPanel::LayersPanel(const QString& identifier, const QString& displayName, MediaItemsModel* itemsModel,
                         RenderManager* renderManager, QAction* brushPanelAction, QWidget* parent)
    : ControlPanel(identifier, displayName, parent, true, true)
    , m_model(new LayersTableModel(itemsModel, renderManager, brushPanelAction, this))
    , m_content(new QWidget)
    , m_thumbnailSizes(new QActionGroup(this))
    , m_brushPanelAction(brushPanelAction)
    , m_deleteGrabber(new ContextGrabber(nullptr, QStringLiteral("Delete"), this))
{
    registerShortcut(QKeySequence());
    setAcceptDrops(true);

    for (const LayersTableModel::ThumbnailSizeChoice& choice : LayersTableModel::thumbnailSizes()) {
        QAction* action = m_thumbnailSizes->addAction(choice.label);
        action->setCheckable(true);
        action->setChecked(choice.size == m_model->thumbnailSize());
        // The handler reads the size back from its action, so it holds no reference to the loop's
        // choice, which is gone by the time of a click.
        action->setProperty("thumbnailSize", choice.size);
        connect(action, &QAction::triggered, this,
                [this, action] { m_model->setThumbnailSize(action->property("thumbnailSize").toSize()); });
    }
    connect(m_model, &LayersTableModel::thumbnailSizeChanged, this, &LayersPanel::updateListHeight);
    m_menu = new QMenu(this);
    m_menu->addActions(m_thumbnailSizes->actions());
    m_menu->addSeparator();
    m_newFromClipboard = m_menu->addAction(tr("New Layer from Clipboard"));
    connect(m_newFromClipboard, &QAction::triggered, m_model, [this] { m_model->appendLayerFromClipboard(); });
    connect(m_menu, &QMenu::aboutToShow, this, &LayersPanel::onMenuAboutToShow);

    auto* bar = new QWidget;
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setSpacing(0);
    barLayout->setContentsMargins(0, 2, 0, 0);
    m_nameLabel = new ElidedLabel(bar);
    m_nameLabel->setObjectName(QStringLiteral("layerNameLabel"));
    // Cut at its end when the header is short of room (it has room for one
    // line only); the bar is never wider than the name needs.
    barLayout->setSizeConstraint(QLayout::SetMaximumSize);
    barLayout->addWidget(m_nameLabel);
    setControlBarWidget(bar);
    m_controlBar = bar;
    connect(m_model, &LayersTableModel::currentLayerChanged, this, &LayersPanel::onCurrentLayerChanged);
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QVector<int>& roles) {
                // An empty role list means that anything may have changed, so it passes both
                // tests.
                if (roles.isEmpty() || roles.contains(LayersTableModel::NameRole))
                    onCurrentLayerChanged();
                // Crop rows and adjustment rows differ in height, so a change of kind changes the
                // list's height.
                if (roles.isEmpty() || roles.contains(LayersTableModel::TransformLayerRole))
                    updateListHeight();
            });
    // Called once by hand for the present state, since the signal only reports later changes;
    // m_controlBar must be set by now.
    onExpandedChanged(isExpanded());
    connect(this, &ControlPanel::expandedChanged, this, &LayersPanel::onExpandedChanged);

    m_content->setProperty("LayersPanel", true);
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    m_addContainer = new QWidget(m_content);
    m_addContainer->setObjectName(QStringLiteral("addLayerContainer"));
    m_addContainer->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_addContainer, &QWidget::customContextMenuRequested, this, &LayersPanel::onAddLayerContextMenuRequested);
    auto* addLayout = new QHBoxLayout(m_addContainer);
    addLayout->setSpacing(0);
    addLayout->setContentsMargins(4, 0, 0, 0);
    m_addButton = new QToolButton(m_addContainer);
    m_addButton->setObjectName(QStringLiteral("addLayerButton"));
    // With a default action the button takes its text and state from the action and triggers it on
    // a click, so clicked is connected only when there is none; doing both could add two layers.
    if (QAction* add = m_model->addLayerAction())
        m_addButton->setDefaultAction(add);
    else
        connect(m_addButton, &QToolButton::clicked, m_model, [this] { m_model->appendLayer(); });
    m_addButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addLayout->addWidget(m_addButton);
    addLayout->addStretch();
    m_menuButton = new QToolButton(m_addContainer);
    m_menuButton->setObjectName(QStringLiteral("menuButton"));
    m_menuButton->setFixedSize(20, 20);
    QIcon menuIcon;
    menuIcon.addFile(QStringLiteral("res:manage_preset.png"), QSize(), QIcon::Normal, QIcon::Off);
    menuIcon.addFile(QStringLiteral("res:manage_preset_disabled.png"), QSize(), QIcon::Disabled, QIcon::Off);
    menuIcon.addFile(QStringLiteral("res:manage_preset_active.png"), QSize(), QIcon::Active, QIcon::Off);
    m_menuButton->setIcon(menuIcon);
    m_menuButton->setIconSize(QSize(16, 16));
    m_menuButton->setMenu(m_menu);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setAutoRaise(true);
    m_menuButton->setProperty("MenuIndicator", false);
    addLayout->addWidget(m_menuButton);
    contentLayout->addWidget(m_addContainer);

    // As high as its rows: the wheel goes on to the side panel around it.
    m_listArea = new WheellessScrollArea(m_content);
    m_listArea->setObjectName(QStringLiteral("layersList"));
    m_listArea->setWidgetResizable(true);
    m_listArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listArea->setFrameShape(QFrame::NoFrame);
    m_layersWidget = new QWidget;
    m_layersWidget->setProperty("LayersWidget", true);
    auto* layersLayout = new QVBoxLayout(m_layersWidget);
    layersLayout->setSpacing(0);
    layersLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch comes before the rows, so spare height gathers above them and they rest on the
    // bottom.
    layersLayout->addStretch(1);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(0);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    layersLayout->addLayout(m_rowsLayout);
    m_listArea->setWidget(m_layersWidget);
    contentLayout->addWidget(m_listArea);
    m_divider = new QFrame(m_content);
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Raised);
    m_divider->setProperty("HorizontalDivider", true);
    contentLayout->addWidget(m_divider);
    contentLayout->addSpacing(8);
    m_presetControl = new LayerPresetParameterControl(nullptr, m_content);
    m_presetControl->setLayersModel(m_model);
    m_presetControl->setBrushPanelAction(brushPanelAction);
    contentLayout->addWidget(m_presetControl);
    setContentWidget(m_content);

    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &LayersPanel::onModelAboutToBeReset);
    connect(m_model, &QAbstractItemModel::modelReset, this, &LayersPanel::onModelReset);
    // Widgets are taken out while the model's row numbers still match m_rows; the height is
    // computed only after the removal, when rowCount no longer counts the rows.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &LayersPanel::onRowsAboutToBeRemoved);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &LayersPanel::onRowsRemoved);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &LayersPanel::onRowsInserted);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, &LayersPanel::onRowsMoved);
    connect(m_deleteGrabber, &ContextGrabber::actionRequested, this, &LayersPanel::deleteActiveLayer);
    m_model->setSuspended(false);
    buildRows();
    onCurrentLayerChanged();
    updateListHeight();
}

LayersPanel::LayersPanel(const QString& identifier, const QString& displayName, MediaItemsModel* itemsModel,
                         RenderManager* renderManager, const Tools& tools, QWidget* parent)
    : LayersPanel(identifier, displayName, itemsModel, renderManager, tools.brushCollapse, parent)
{
    // The constructor delegated to has already built the rows by now, so nothing called from it
    // can rely on m_tools.
    m_tools = tools;
}

LayersPanel::~LayersPanel() = default;

// Makes the widget and connects it, but leaves it to the caller to put it into both m_rows and the
// layout. Serials start at 1 and start over after clearRows.
LayersComponent* LayersPanel::createLayerRow(int row)
{
    auto* component = new LayersComponent(m_model, m_model->index(row, 0), ++m_serial, nullptr, this);
    connect(component, &LayersComponent::startDrag, this, &LayersPanel::onStartDrag);
    connect(component, &LayersComponent::grabDeleteContext, m_deleteGrabber, &ContextGrabber::grab);
    connect(component, &LayersComponent::cropRotateVisibilityChanged, this, &LayersPanel::cropRotateVisibilityChanged);
    connect(component, &LayersComponent::blendChangeOffered, this, &LayersPanel::blendChangeOffered);
    return component;
}

void LayersPanel::setCropRowVisibilityLocked(bool locked)
{
    m_cropRowLocked = locked;
    for (LayersComponent* row : qAsConst(m_rows))
        row->updateVisibilityButton();
}

void LayersPanel::setTransformToolAction(QAction* action)
{
    m_transformTool = action;
    for (LayersComponent* row : qAsConst(m_rows))
        row->updateCropButton();
}

// Leaves m_rows and the layout both empty, as buildRows needs them. The serials start over too.
void LayersPanel::clearRows()
{
    m_serial = 0;
    m_rows.clear();
    // takeAt hands over the layout item but not the widget in it, so each is disposed of
    // separately.
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // Deleted later and not at once: after a drag this runs from a signal of one of these
            // rows, whose mouse handler has yet to return.
            widget->deleteLater();
        }
        delete item;
    }
}

// Only appends, so m_rows and the layout must be empty, or each layer would get a second row.
void LayersPanel::buildRows()
{
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_rows.append(createLayerRow(row));
    // The last layer on top.
    for (int i = m_rows.size() - 1; i >= 0; --i)
        m_rowsLayout->addWidget(m_rows.at(i));
}

void LayersPanel::onModelAboutToBeReset()
{
    // Other layers now: a drag started over the old ones no longer applies.
    ++m_generation;
    // Nothing is drawn between the old rows going and the new ones coming.
    m_content->setUpdatesEnabled(false);
    // The rows go before onCurrentLayerChanged runs: with m_rows empty it shows no name and
    // disables the controls, without asking the model for a layer that is about to go.
    clearRows();
    updateListHeight();
    onCurrentLayerChanged();
    m_deleteGrabber->release();
    QPointer<LayersPanel> self(this);
    QTimer::singleShot(50, this, [self] {
        if (self)
            emit self->minimumWidthChanged();
    });
}

void LayersPanel::onModelReset()
{
    buildRows();
    updateListHeight();
    onCurrentLayerChanged();
    QPointer<LayersPanel> self(this);
    // Ends the drawing pause begun in onModelAboutToBeReset. The content stays frozen until this
    // timer fires, so the start of a reset must be followed by its end.
    QTimer::singleShot(50, this, [self] {
        if (!self)
            return;
        self->m_content->setUpdatesEnabled(true);
        emit self->minimumWidthChanged();
    });
}

void LayersPanel::onRowsInserted(const QModelIndex&, int first, int last)
{
    const int before = m_rows.size();
    for (int row = first; row <= last; ++row) {
        LayersComponent* component = createLayerRow(row);
        // The layout is reversed, so the place is counted from the top. With 3 rows and an
        // insertion at row 1 it is 3 - 1 = 2: below the old rows 2 and 1, above row 0. Further
        // rows go in at the same place and push the earlier ones down, which keeps the higher row
        // on top.
        m_rowsLayout->insertWidget(before - first, component);
        m_rows.insert(row, component);
    }
    // Rows after the insertion keep their persistent indexes; the serials
    // only name widgets.
    updateListHeight();
    onCurrentLayerChanged();
}

void LayersPanel::onRowsAboutToBeRemoved(const QModelIndex&, int first, int last)
{
    // From last to first, so that taking one row out does not shift the numbers of those still to
    // go.
    for (int row = last; row >= first; --row) {
        if (row >= m_rows.size())
            continue;
        LayersComponent* component = m_rows.takeAt(row);
        m_rowsLayout->removeWidget(component);
        component->hide();
        component->deleteLater();
    }
}

void LayersPanel::onRowsRemoved()
{
    updateListHeight();
}

void LayersPanel::onRowsMoved()
{
    // Dropped by a drag this panel runs: the row that started it is still
    // inside its mouse handler, so the rows are rebuilt once the drag is over.
    if (m_outgoing) {
        m_rebuildAfterDrag = true;
        return;
    }
    // Holds the content at its present size while the rows are swapped, so the panel does not
    // shrink and grow again around it.
    const QSize size = m_content->size();
    m_content->setFixedSize(size);
    clearRows();
    buildRows();
    updateListHeight();
    onCurrentLayerChanged();
    QPointer<QWidget> content = m_content;
    QTimer::singleShot(0, this, [content] {
        if (!content)
            return;
        content->setFixedSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // setFixedSize set the minimum to the huge value as well as the maximum, so the minimum
        // has to be put back to 0 for the content to be free again.
        content->setMinimumSize(0, 0);
    });
}

// Also the place where the controls are switched on and off, so it is called after changes of the
// rows as well as of the current layer.
void LayersPanel::onCurrentLayerChanged()
{
    const int current = m_model->currentLayer();
    const QString text = !m_rows.isEmpty() && current != -1
                             ? m_model->index(current, 0).data(LayersTableModel::NameRole).toString()
                             : QString();
    m_nameLabel->setText(text);
    // The label may cut the name short, so the tooltip carries it whole.
    m_nameLabel->setToolTip(text);
    // Never wider than the name: the header's own controls keep their room.
    m_nameLabel->setMaximumWidth(qMax(1, m_nameLabel->fontMetrics().horizontalAdvance(text) + 2));
    // Judged by the row widgets and not by the model, so the controls are off between the two
    // halves of a reset.
    const bool any = !m_rows.isEmpty();
    m_addButton->setEnabled(any);
    m_menuButton->setEnabled(any);
    m_presetControl->setEnabled(any);
    m_divider->setVisible(any);
}

// The clipboard's content is looked at each time the menu opens; without a clipboard the entry is
// disabled.
void LayersPanel::onMenuAboutToShow()
{
    LayerClipboard* clipboard = m_model->clipboard();
    m_newFromClipboard->setEnabled(clipboard && (clipboard->hasMask() || clipboard->hasSettings()));
}

void LayersPanel::onExpandedChanged(bool expanded)
{
    // Collapsed, the bar takes the header's room for the name; open, it
    // leaves it to the header's own controls.
    QSizePolicy policy = m_controlBar->sizePolicy();
    policy.setHorizontalStretch(expanded ? 0 : 1);
    m_controlBar->setSizePolicy(policy);
    // Collapsed, the panel shows no rows, so it gives up the Delete key and no layer is deleted
    // unseen.
    if (!expanded)
        m_deleteGrabber->release();
}

// The position is relative to the widget that sent the signal, so this works only as a slot:
// called directly there is no sender and no menu opens.
void LayersPanel::onAddLayerContextMenuRequested(const QPoint& pos)
{
    if (auto* from = qobject_cast<QWidget*>(sender()))
        m_menu->exec(from->mapToGlobal(pos));
}

void LayersPanel::rescanPresets()
{
    m_presetControl->reloadPresets();
}

// Sets the list's height from the model's rows and not from the widgets, then adjusts the widths
// once the layout has settled.
void LayersPanel::updateListHeight()
{
    // The content's size is held during a hover preview; hoveringPreviewChanged calls this again
    // when the preview ends, so the change is not lost.
    if (m_hoveringPreview)
        return;
    int crop = 0;
    int other = 0;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->index(row, 0).data(LayersTableModel::TransformLayerRole).toBool())
            ++crop;
        else
            ++other;
    }
    // With thumbnails 40 px high, two adjustment rows and one crop row take 2 * (40 + 5) + 1 * (24
    // + 5) = 119 px.
    m_listArea->setFixedHeight(other * (m_model->thumbnailSize().height() + kRowPadding) +
                               crop * (kSmallThumbnail + kRowPadding));
    QPointer<LayersPanel> self(this);
    // The first wait lets the rows be laid out before their size hint is read, the second lets the
    // new minimum width take hold before it is announced.
    QTimer::singleShot(50, this, [self] {
        if (!self)
            return;
        self->m_listArea->setMinimumWidth(self->m_layersWidget->minimumSizeHint().width());
        // The group widens the dock to what the rows now need.
        QTimer::singleShot(50, self, [self] {
            if (self)
                emit self->minimumWidthChanged();
        });
    });
}

void LayersPanel::hoveringPreviewChanged(bool hoveringPreview)
{
    if (m_hoveringPreview == hoveringPreview)
        return;
    // Set before anything else, since updateListHeight returns early while the flag is true, and
    // the timer below needs it to be false.
    m_hoveringPreview = hoveringPreview;
    if (hoveringPreview) {
        m_content->setFixedSize(m_content->size());
        return;
    }
    QPointer<LayersPanel> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_content->setFixedSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        self->m_content->setMinimumSize(0, 0);
        self->updateListHeight();
    });
}

void LayersPanel::deleteActiveLayer()
{
    const int current = m_model->currentLayer();
    if (current < 0 || current >= m_model->rowCount())
        return;
    // As the row menu rules: the crop layer may go, an adjustment layer only
    // while another remains.
    const bool crop = m_model->index(current, 0).data(LayersTableModel::TransformLayerRole).toBool();
    if (!crop && m_model->layerCount() < 2)
        return;
    m_model->deleteLayer(current);
}

void LayersPanel::showEvent(QShowEvent* event)
{
    ControlPanel::showEvent(event);
    // The top-level widget has no window handle until its native window exists; in that case the
    // model keeps the window it had.
    if (QWidget* top = window())
        if (QWindow* handle = top->windowHandle())
            m_model->setWindow(handle);
}

void LayersPanel::hideEvent(QHideEvent* event)
{
    ControlPanel::hideEvent(event);
    m_model->setWindow(nullptr);
}

QPixmap LayersPanel::dragPixmap(const QModelIndex& index)
{
    const StyleManager* style = StyleManager::instance();
    QPixmap canvas(150, 28);
    canvas.fill(style->color(QStringLiteral("COLOR12")));
    QPainter painter(&canvas);
    // Leaves room for two thumbnails of 24 px: centred on 13 and 39 they cover 2 to 25 and 28 to
    // 51, and the name starts at 54. The crop row has a single icon, so its name starts closer.
    int textStart = 54;
    if (index.data(LayersTableModel::TransformLayerRole).toBool()) {
        const QPixmap crop(QStringLiteral("res:crop-normal.png"));
        painter.drawPixmap(crop.width() / 2 - (crop.width() - 1) / 2 + 2, 14 - (crop.height() - 1) / 2, crop);
        textStart = crop.width() + 4;
    } else {
        // The adjustments' and the mask's thumbnails, each at most 24 px high.
        const auto drawCentred = [&](int role, int centreX) {
            QPixmap thumbnail = index.data(role).value<QPixmap>();
            if (thumbnail.isNull())
                return;
            // Makes width() and height() count the pixmap's real pixels, which are then drawn one
            // to one on the canvas.
            thumbnail.setDevicePixelRatio(1);
            if (thumbnail.height() > 24)
                thumbnail = thumbnail.scaled(24, 24, Qt::KeepAspectRatio, Qt::FastTransformation);
            painter.drawPixmap(centreX - (thumbnail.width() - 1) / 2, 13 - (thumbnail.height() - 1) / 2, thumbnail);
        };
        drawCentred(LayersTableModel::LayerThumbnailRole, 13);
        drawCentred(LayersTableModel::MaskThumbnailRole, 39);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(style->color(QStringLiteral("Action")));
    // Both corners belong to the rectangle, hence the + 1 in the width for the elided name: 147 -
    // 54 + 1 = 94 px.
    const QRect area(QPoint(textStart, 2), QPoint(147, 25));
    const QString name = index.data(LayersTableModel::NameRole).toString();
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(name, Qt::ElideRight, 147 - textStart + 1));
    return canvas;
}

// Runs the whole drag and returns when it is over. Drag events, the drop and the model's signals
// arrive while exec is running, so the members set before it are what those handlers see.
void LayersPanel::onStartDrag(Qt::KeyboardModifiers modifiers)
{
    auto* row = qobject_cast<LayersComponent*>(sender());
    if (!row || !row->index().isValid())
        return;
    // No modifier moves the layer and Shift overwrites the target with it; with any other modifier
    // no drag starts.
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)
        return;
    auto* mime = new QMimeData;
    mime->setData(LayerDragData::mimeType(),
                  LayerDragData::layerJson(row->index().row(), modifiers == Qt::ShiftModifier, row->isCropAndTransform()));
    auto* running = new QDrag(this);
    // The drag takes ownership of the mime data, so it is not deleted here.
    running->setMimeData(mime);
    running->setPixmap(dragPixmap(row->index()));
    // Serves twice: as the sign that a drag is running, which makes onRowsMoved wait, and as the
    // identity isOwnLayerDrag compares with.
    m_outgoing = mime;
    m_outgoingGeneration = m_generation;
    // A runner stands in for exec and must likewise return only when the drag is over. The row is
    // not used after this point, as a reset during the drag may have deleted it.
    if (m_dragRunner)
        m_dragRunner(running);
    else
        running->exec(Qt::MoveAction);
    // Cleared before the rebuild below, or onRowsMoved would take the drag as still running and
    // put the rebuild off again.
    m_outgoing = nullptr;
    running->deleteLater();
    if (m_rebuildAfterDrag) {
        m_rebuildAfterDrag = false;
        onRowsMoved();
    }
}

// The dragged data names its layer by row number only, which means something just for this panel
// and the layers present when the drag began. So the mime object must be the very one sent out,
// the generation unchanged and the row in range.
bool LayersPanel::isOwnLayerDrag(const QMimeData* mime, const LayerDragData& drag) const
{
    if (drag.kind != LayerDragData::Layer || !m_outgoing || mime != m_outgoing.data() ||
        m_outgoingGeneration != m_generation)
        return false;
    return drag.count == 1 && drag.row >= 0 && drag.row < m_model->rowCount();
}

// In the result, target -2 is no drop, -1 a new layer and 0 or more a row; position is 1 for the
// row's top edge, -1 for its bottom edge and 0 between.
LayersPanel::DropTarget LayersPanel::computeDropTarget(const QDropEvent* event) const
{
    DropTarget result;
    const LayerDragData drag = LayerDragData::read(event->mimeData());
    const bool layer = drag.kind == LayerDragData::Layer;
    if (drag.kind == LayerDragData::None || (layer && !isOwnLayerDrag(event->mimeData(), drag)))
        return result;
    // A preset drop names a preset that exists.
    if (!layer && !(m_presetExists && m_presetExists(drag.settingId)))
        return result;
    result.drag = drag;
    const QPoint point = event->pos();
    const QPoint inContent = m_content->mapFrom(this, point);
    // Over the add area the drop makes a new layer, except for the crop layer, which gets no
    // target there and so is not duplicated.
    if (m_addContainer->geometry().contains(inContent)) {
        if (!(layer && drag.isCropAndTransform))
            result.target = -1;
        return result;
    }
    const bool overwrite = drag.overwrite;
    for (LayersComponent* row : m_rows) {
        const QPoint inRow = row->mapFrom(this, point);
        const QRect rect = row->rect();
        if (!rect.contains(inRow))
            continue;
        // In a row 53 px high, y from 0 to 5 gives 1, 6 to 46 gives 0 and 47 to 52 gives -1.
        result.position = inRow.y() < rect.top() + kEdge ? 1 : inRow.y() > rect.bottom() - kEdge ? -1 : 0;
        result.target = row->index().row();
        // The crop layer takes only plain moves, or drops on its top edge.
        if ((!layer || overwrite) && row->isCropAndTransform() && result.position != 1) {
            result.target = -2;
            result.position = 0;
        }
        break;
    }
    return result;
}

// Shows one mark at a time: the old one is removed before the new one is set. Index -2 only
// removes; any other index without a row, such as -1, goes to the panel's own marks.
void LayersPanel::setDropIndicator(int index, int kind)
{
    if (m_dropIndex != -2) {
        if (m_dropIndex >= 0 && m_dropIndex < m_rows.size())
            m_rows.at(m_dropIndex)->setDropIndicator(0);
        else
            setPanelDropIndicator(0);
    }
    m_dropIndex = index;
    if (index == -2)
        return;
    if (index >= 0 && index < m_rows.size())
        m_rows.at(index)->setDropIndicator(kind);
    else
        setPanelDropIndicator(kind);
}

// Kind 2 marks the divider under the list, standing for a line below row 0; kind 1 marks the add
// area; 0 clears both.
void LayersPanel::setPanelDropIndicator(int kind)
{
    m_divider->setProperty("DropIndicator", kind == 2);
    m_addContainer->setProperty("DropIndicator", kind == 1);
    repolish(m_divider);
    repolish(m_addContainer);
}

// Checks only that the data can be read; whether a place takes the drop is decided at each move.
void LayersPanel::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_rows.isEmpty() && LayerDragData::read(event->mimeData()).kind != LayerDragData::None)
        event->acceptProposedAction();
}

void LayersPanel::dragMoveEvent(QDragMoveEvent* event)
{
    const DropTarget target = computeDropTarget(event);
    if (target.target == -2) {
        setDropIndicator(-2, 0);
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // A line is drawn at a row's top. Moving up, it belongs on the target; moving down, on the row
    // beneath the target. From row 3 to row 1 it is on row 0, and from row 3 to row 0 the index is
    // -1, which marks the divider.
    if (target.drag.kind == LayerDragData::Layer) {
        const int source = target.drag.row;
        if (target.target == source)
            setDropIndicator(-2, 0);
        else if (target.target == -1)
            setDropIndicator(-1, 1);
        else if (target.drag.overwrite)
            setDropIndicator(target.target, 1);
        else
            setDropIndicator(target.target < source ? target.target - 1 : target.target, 2);
        return;
    }
    // A preset at a row's top edge marks that row's top, at its bottom edge the top of the row
    // beneath; below row 0 that is index -1, the divider.
    if (target.position == 1)
        setDropIndicator(target.target, 2);
    else if (target.position == -1)
        setDropIndicator(target.target - 1, 2);
    else
        setDropIndicator(target.target, 1);
}

void LayersPanel::dragLeaveEvent(QDragLeaveEvent* event)
{
    ControlPanel::dragLeaveEvent(event);
    setDropIndicator(-2, 0);
}

void LayersPanel::dropEvent(QDropEvent* event)
{
    if (m_rows.isEmpty())
        return;
    setDropIndicator(-2, 0);
    // Worked out afresh from the drop's own position and not taken from the last move event.
    const DropTarget target = computeDropTarget(event);
    if (target.target == -2) {
        event->ignore();
        return;
    }
    if (target.drag.kind == LayerDragData::Layer) {
        const int source = target.drag.row;
        if (target.target == source) {
            event->ignore();
            return;
        }
        if (target.target == -1) {
            // The copy goes by way of the layer clipboard and replaces what it held; appending or
            // pasting then takes the layer from there, so the copy must come first.
            m_model->copyLayer(source);
            m_model->appendLayerFromClipboard();
        } else if (target.drag.overwrite) {
            m_model->copyLayer(source);
            m_model->pasteLayer(target.target);
        } else {
            Analytics::track(QStringLiteral("Layers"), QStringLiteral("Move"));
            // The model's rowsMoved arrives while m_outgoing is still set, so onRowsMoved only
            // notes the rebuild and onStartDrag does it afterwards.
            m_model->moveRows(QModelIndex(), source, 1, QModelIndex(), target.target);
        }
        event->acceptProposedAction();
        return;
    }
    int layer = target.target;
    if (layer == -1) {
        // The number of the new layer is read from currentLayer, which relies on appendLayer
        // making the new layer current.
        m_model->appendLayer(false, QString());
        layer = m_model->currentLayer();
    } else if (target.position != 0) {
        // On the top edge of row 2 the new layer is inserted at 3, just above it. On the bottom
        // edge it is inserted at 2 and pushes the old row 2 up to 3.
        if (target.position == 1)
            ++layer;
        m_model->insertLayer(layer, false, QString());
    }
    if (m_model->currentLayer() != layer)
        m_model->setCurrentLayer(layer);
    // The signal names the preset but no layer, so the target layer has to be current before it is
    // sent.
    emit settingSelected(target.drag.settingId, false, true);
    event->acceptProposedAction();
}
