/*
 * Builds one preview pane, made of a controls bar, a drop panel and a graphics view on its own
 * MainScene, and keeps it in step with the thumbnail it shows. load ties a ThumbnailModel and its
 * image to the pane and unload undoes that; in between, model changes arrive through onDataChanged
 * and become redraws, label updates or a new item size. The bar's buttons depend on whether the
 * pane awaits a preset, serves as audition reference or auditions a setting. Tool items move
 * between views through MainWidget, with m_hostsToolItems recording whether they are here.
 * Accepted drops leave as signals.
 */
#include "MainView.h"

#include "ClickableWidget.h"
#include "EngravedLabel.h"
#include "ImageMediaItem.h"
#include "MainGraphicsView.h"
#include "MainScene.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "SettingsManager.h"
#include "PreviewItem.h"
#include "PreviewHooks.h"
#include "TaskTracker.h"
#include "ThumbnailModel.h"

#include <QDataStream>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kWholeItemRole = 320;
const QString kDragTypeFormat = QStringLiteral("x-lumivane/type");
const QString kThumbnailsFormat = QStringLiteral("serializedThumbnailModelPointers");
const QString kJsonFormat = QStringLiteral("application/json");
// More ids than any selection holds mean a damaged or hostile payload.
constexpr int kMaxDroppedIds = 1000000;
constexpr int kBlinkInterval = 350;
constexpr int kBlinkSteps = 5;

// One clock for every view, so that start times compare across views.
qint64 auditionClock()
{
    // The lambda runs at the first call, so times count from then and not from program start.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

// The bar's icons, shared by every view and loaded once.
struct BarIcons
{
    QIcon split;
    QIcon audition;
    QIcon auditionCurrent;
    QIcon pin;
    QIcon pinCurrent;
};

QIcon iconFrom(const QString& off, const QString& on = QString())
{
    QIcon icon;
    icon.addFile(off, QSize(), QIcon::Normal, QIcon::Off);
    if (!on.isEmpty())
        icon.addFile(on, QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

const BarIcons& barIcons()
{
    // Built at first use rather than at program load, when there is no application object to load
    // icons with.
    static const BarIcons icons {
        iconFrom(QStringLiteral("res:split_none_24_normal.png"), QStringLiteral("res:split_before_24_normal.png")),
        iconFrom(QStringLiteral("res:spotlight.png")),
        iconFrom(QStringLiteral("res:spotlight-selected.png")),
        iconFrom(QStringLiteral("res:pin-normal-off.png"), QStringLiteral("res:pin-normal-on.png")),
        // There is no selected "on" pin; the current view's pinned pin is the normal one.
        iconFrom(QStringLiteral("res:pin-selected-off.png"), QStringLiteral("res:pin-normal-on.png")),
    };
    return icons;
}

}  // namespace

// Child widgets belong to this view through their parents, and the order of the addBarButton calls
// is the order on the bar. The bar and its buttons start hidden, as does the drop panel;
// setControlsVisible, load and the preset states bring them out.
MainView::MainView(int index, MainWidget* parent, RequestServer* server)
    : QWidget(parent), m_index(index), m_indexText(QString::number(index)), m_mainWidget(parent)
{
    setObjectName(QStringLiteral("%1-%2").arg(QStringLiteral("MainView"), m_indexText));
    setAcceptDrops(true);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_controls = new ClickableWidget(this);
    m_controls->setObjectName(QStringLiteral("controls"));
    m_controls->setProperty("MainViewControls", true);
    // A dynamic property for style sheets to select on; 0 means no image, and updateHighlightState
    // keeps it current.
    m_controls->setProperty("HighlightState", 0);
    m_controls->setAutoFillBackground(true);
    m_layout->addWidget(m_controls);
    auto* bar = new QHBoxLayout(m_controls);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(0);
    connect(m_controls, &ClickableWidget::clicked, this, &MainView::controlsClicked);
    connect(m_controls, &ClickableWidget::toggleClicked, this, &MainView::controlsToggleClicked);
    connect(m_controls, &ClickableWidget::extendClicked, this, &MainView::controlsExtendClicked);
    connect(m_controls, &ClickableWidget::dragStarted, this, &MainView::controlsDragStarted);
    m_filenameLabel = new QLabel(m_controls);
    m_filenameLabel->setObjectName(QStringLiteral("filenameLabel"));
    m_filenameLabel->setFixedHeight(24);
    m_presetLabel = new QLabel(m_controls);
    m_presetLabel->setObjectName(QStringLiteral("presetLabel"));
    m_presetLabel->setFixedHeight(24);
    bar->addWidget(m_filenameLabel);
    bar->addWidget(m_presetLabel);
    bar->addStretch();
    m_beforeAfterButton = addBarButton(QStringLiteral("beforeAfterButton"), QString(), tr("Before/After toggle"));
    m_beforeAfterButton->setCheckable(true);
    m_beforeAfterButton->setIcon(barIcons().split);
    m_auditionButton = addBarButton(QStringLiteral("auditionButton"), QString(), tr("Audition presets with this image"));
    m_pinButton = addBarButton(QStringLiteral("pinButton"), QString(), tr("Pin this image to this view"));
    m_pinButton->setCheckable(true);
    m_cancelButton = addBarButton(QStringLiteral("cancelButton"), tr("Cancel"), QString());
    m_applyButton = addBarButton(QStringLiteral("applyButton"), tr("Apply"), QString());
    m_discardButton = addBarButton(QStringLiteral("discardButton"), tr("Discard"), QString());
    connect(m_auditionButton, &QToolButton::clicked, this, &MainView::auditionClicked);
    // toggled also fires when setPinned changes the state and clicked does not, so pinnedEdited
    // leaves out the changes made through setPinned.
    connect(m_pinButton, &QToolButton::toggled, this, &MainView::pinnedChanged);
    connect(m_pinButton, &QToolButton::clicked, this, &MainView::pinnedEdited);
    connect(m_cancelButton, &QToolButton::clicked, this, &MainView::cancelClicked);
    connect(m_applyButton, &QToolButton::clicked, this, &MainView::applyClicked);
    connect(m_discardButton, &QToolButton::clicked, this, &MainView::discardClicked);
    m_controls->hide();

    m_dropPanel = new QWidget(this);
    m_dropPanel->setObjectName(QStringLiteral("dropPanel"));
    auto* dropColumn = new QVBoxLayout(m_dropPanel);
    dropColumn->setContentsMargins(0, 0, 0, 0);
    dropColumn->setSpacing(0);
    auto* dropRow = new QHBoxLayout;
    auto* dropLabel = new EngravedLabel(m_dropPanel);
    dropLabel->setProperty("EmptyMessage", true);
    dropLabel->setText(tr("Drop Preset Here"));
    dropRow->addStretch();
    dropRow->addWidget(dropLabel);
    dropRow->addStretch();
    dropColumn->addStretch();
    dropColumn->addLayout(dropRow);
    dropColumn->addStretch();
    m_dropPanel->hide();
    m_layout->addWidget(m_dropPanel);

    m_graphicsView = new MainGraphicsView(m_mainWidget && m_mainWidget->hasInfoOverlay(), this);
    m_graphicsView->setObjectName(QStringLiteral("graphicsView"));
    m_layout->addWidget(m_graphicsView);

    m_scene = new MainScene(m_indexText, this, server);
    m_scene->setMainView(this);
    m_graphicsView->setScene(m_scene);

    // The scene sets the button with setChecked, which does not emit clicked, so the pair of
    // connections cannot loop.
    connect(m_scene, &MainScene::showOriginalChanged, m_beforeAfterButton, &QToolButton::setChecked);
    connect(m_beforeAfterButton, &QToolButton::clicked, m_scene, &MainScene::setShowOriginal);

    // A failed render leaves an older image on screen: say so over it.
    m_failedNotice = new QLabel(tr("Preview could not be rendered"), m_graphicsView);
    m_failedNotice->setObjectName(QStringLiteral("renderFailedNotice"));
    m_failedNotice->setAlignment(Qt::AlignCenter);
    m_failedNotice->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 160); color: #d8d8d8; padding: 4px;"));
    m_failedNotice->hide();
    connect(m_scene, &MainScene::renderFailedChanged, this, [this](bool failed) {
        const PreviewItem* item = m_scene->previewItem();
        const QString why = item ? item->renderFailure() : QString();
        m_failedNotice->setText(why.isEmpty() ? tr("Preview could not be rendered")
                                              : tr("Preview could not be rendered: %1").arg(why));
        m_failedNotice->setVisible(failed);
        placeFailedNotice();
    });

    m_highlightTimer = new QTimer(this);
    m_highlightTimer->setInterval(kBlinkInterval);
    connect(m_highlightTimer, &QTimer::timeout, this, &MainView::highlightTimeout);
    updateHighlightState();
}

// Each button starts hidden and joins the right end of the bar, after the stretch. Without text it
// becomes a flat 24 pixel icon button.
QToolButton* MainView::addBarButton(const QString& name, const QString& text, const QString& toolTip)
{
    auto* button = new QToolButton(m_controls);
    button->setObjectName(name);
    if (text.isEmpty()) {
        button->setAutoRaise(true);
        button->setIconSize(QSize(20, 20));
        button->setFixedSize(24, 24);
    } else {
        button->setText(text);
    }
    button->setToolTip(toolTip);
    button->hide();
    m_controls->layout()->addWidget(button);
    return button;
}

InfoOverlay* MainView::infoOverlay() const
{
    return m_graphicsView->infoOverlay();
}

QWidget* MainView::controls() const
{
    return m_controls;
}

QPixmap MainView::displayedPixmap() const
{
    PreviewItem* item = m_scene ? m_scene->previewItem() : nullptr;
    return item ? item->displayedPixmap() : QPixmap();
}

void MainView::placeFailedNotice()
{
    // Wrapping is switched off first so that adjustSize measures the text on one line; a wrap left
    // from an earlier long reason would give the wrong width.
    m_failedNotice->setWordWrap(false);
    m_failedNotice->adjustSize();
    // Leaves 8 pixels at each side, so a view of 400 gives 384, but no less than 120 however
    // narrow the view.
    const int room = std::max(120, m_graphicsView->width() - 16);
    if (m_failedNotice->width() > room) {
        // A long reason takes more lines, never more than the view's width.
        m_failedNotice->setWordWrap(true);
        m_failedNotice->resize(room, m_failedNotice->heightForWidth(room));
    }
    m_failedNotice->move((m_graphicsView->width() - m_failedNotice->width()) / 2, 8);
    m_failedNotice->raise();
}

// The first model stays for good: later calls return at once, so dataChanged is connected once.
void MainView::setModel(QAbstractItemModel* model)
{
    if (m_model || !model)
        return;
    m_model = model;
    connect(model, &QAbstractItemModel::dataChanged, this, &MainView::onDataChanged);
    m_graphicsView->setModel(model);
}

void MainView::setCropAndRotateControl(QObject* control)
{
    m_graphicsView->setCropAndRotateControl(control);
}

void MainView::setWindowColorProfile(ColorManager::ColorProfilePtr profile)
{
    m_scene->setWindowColorProfile(std::move(profile));
}

ColorManager::ColorProfilePtr MainView::windowColorProfile() const
{
    return m_scene->windowColorProfile();
}

void MainView::disconnectThumbnail()
{
    // Drops everything the thumbnail is connected to in this view, including the destroyed handler
    // made in load.
    if (m_thumbnail)
        disconnect(m_thumbnail, nullptr, this, nullptr);
}

// All checks come before any change, so a refused load leaves the present image and its
// connections as they were. Only image items with an id are taken.
void MainView::load(ThumbnailModel* thumbnail, const QPixmap& placeholder)
{
    if (!thumbnail || !thumbnail->persistentIndex().isValid())
        return;
    const QModelIndex index = thumbnail->persistentIndex();
    const MediaItemPtr item = index.data(MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
    if (!item || item->id().isNull() || item->itemType() != MediaItem::ImageItem)
        return;
    auto image = std::dynamic_pointer_cast<ImageMediaItem>(item);
    if (!image)
        return;
    if (TaskTracker::isEnabled())
        TaskTracker::instance()->startTask(QStringLiteral("MainView Load %1").arg(image->fileName()));
    // Without this the former thumbnail would go on driving this view, and loading the same one
    // twice would double each connection.
    disconnectThumbnail();
    m_thumbnail = thumbnail;
    connect(thumbnail, &ThumbnailModel::currentChanged, this, &MainView::onCurrentChanged);
    connect(thumbnail, &ThumbnailModel::selectedChanged, this, &MainView::onSelectedChanged);
    // The thumbnail may be deleted while it is on show; the pane then empties itself.
    connect(thumbnail, &QObject::destroyed, this, [this] { unload(false); });
    // The tools belong with the current thumbnail, so a difference between hosting and being
    // current means taking them or giving them up.
    if (m_hostsToolItems != thumbnail->isCurrent()) {
        if (m_hostsToolItems)
            releaseToolItems();
        else
            takeToolItems();
    }
    m_graphicsView->setIndex(index);
    m_scene->setMediaItem(image, placeholder);
    updateFilenameLabel();
    // An audition outlasts a change of image: the new one gets the same setting. A reference pane
    // shows Cancel alone, and a pane awaiting a preset keeps its buttons as setAwaitingPreset left
    // them.
    if (!m_auditioningSettingId.isEmpty()) {
        m_scene->setAuditionSettingId(m_auditioningSettingId);
    } else if (m_auditionReference) {
        m_cancelButton->show();
        showNormalButtons(false);
    } else if (!m_awaitingPreset) {
        m_cancelButton->hide();
        showNormalButtons(true);
    }
    updateHighlightState();
}

// With keep, the tool items stay here and the scene is told to keep too; the labels, buttons and
// thumbnail still go. An audition ends without the normal buttons coming back, unlike in
// endAuditioning.
void MainView::unload(bool keep)
{
    if (!m_thumbnail && !m_scene->isShowing())
        return;
    disconnectThumbnail();
    if (!keep && m_hostsToolItems)
        releaseToolItems();
    m_filenameLabel->clear();
    m_presetLabel->clear();
    showNormalButtons(false);
    m_cancelButton->hide();
    if (!m_auditioningSettingId.isEmpty()) {
        m_auditioningSettingId.clear();
        m_auditionStartTime = -1;
        m_applyButton->hide();
        m_discardButton->hide();
        m_filenameLabel->show();
        emit auditioningSettingIdChanged(QString());
    }
    // A blink cut short must not go on colouring the emptied bar.
    stopHighlight();
    m_graphicsView->setIndex(QModelIndex());
    m_scene->clearMediaItem(keep);
    m_thumbnail = nullptr;
    // Called again after m_thumbnail is cleared: stopHighlight above still saw the old thumbnail,
    // and the state must now fall to 0.
    updateHighlightState();
}

void MainView::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    if (!m_thumbnail)
        return;
    const QPersistentModelIndex& index = m_thumbnail->persistentIndex();
    if (topLeft.parent() != index.parent() || index.row() < topLeft.row() || index.row() > bottomRight.row())
        return;
    // An empty role list means that anything may have changed, so it counts as an image change and
    // a name change alike.
    const bool imageChanged = roles.isEmpty() || MediaItemsModel::rolesAffectImage(roles);
    if (imageChanged || roles.contains(MediaItemsModel::FileNameRole))
        m_scene->triggerRedraw();
    if (roles.isEmpty() || roles.contains(MediaItemsModel::FileNameRole) || roles.contains(MediaItemsModel::CopyNameRole))
        updateFilenameLabel();
    // An edit that crops differently changes the shape of the picture: the
    // item takes its new size before it asks for renders.
    if (roles.contains(kWholeItemRole) || (imageChanged && croppedSizeChanged()))
        m_scene->mediaItemChanged(m_scene->mediaItem());
}

// Compares the item's present crop with the originalSize that the preview item holds. An item that
// cannot be rendered counts as unchanged.
bool MainView::croppedSizeChanged() const
{
    const std::shared_ptr<ImageMediaItem> item = m_scene->mediaItem();
    PreviewItem* preview = m_scene->previewItem();
    return item && preview && item->isRenderable() && item->croppedSize() != preview->originalSize();
}

void MainView::updateFilenameLabel()
{
    if (!m_thumbnail || !m_mainWidget || !m_mainWidget->hasInfoOverlay())
        return;
    const QModelIndex index = m_thumbnail->persistentIndex();
    QString text = index.data(MediaItemsModel::FileNameRole).toString();
    // The cast fails for an index from another kind of model, such as a proxy, and the plain file
    // name stands.
    if (auto* items = qobject_cast<const MediaItemsModel*>(index.model()))
        items->appendCopyName(index, text);
    m_filenameLabel->setText(text);
}

// On becoming current the tools come first, since the crop tool is restarted only if they really
// arrived; the scene then announces its rectangle and zoom for this view. On losing it, the crop
// tool finishes while its items are still in this scene.
void MainView::onCurrentChanged(bool current)
{
    if (current) {
        takeToolItems();
        if (m_hostsToolItems && PreviewHooks::cropToolActive())
            PreviewHooks::restartCropTool();
        m_scene->sendRectangle();
        m_scene->sendZoomState();
    } else if (m_hostsToolItems) {
        if (PreviewHooks::cropToolActive())
            PreviewHooks::finishCropTool();
        releaseToolItems();
    }
    updateHighlightState();
}

void MainView::onSelectedChanged(bool)
{
    updateHighlightState();
}

// setToolView both decides and fills the list. Hosting is recorded even when the list comes back
// empty, so that releaseToolItems later tells MainWidget.
void MainView::takeToolItems()
{
    if (m_hostsToolItems || !m_mainWidget)
        return;
    QList<QGraphicsItem*> items;
    // An audition view being filled leaves the tools where they are.
    if (!m_mainWidget->setToolView(this, items))
        return;
    m_hostsToolItems = true;
    if (!items.isEmpty())
        m_scene->setToolItems(items);
}

void MainView::releaseToolItems()
{
    if (!m_hostsToolItems)
        return;
    m_scene->clearToolItems();
    m_hostsToolItems = false;
    if (m_mainWidget)
        m_mainWidget->clearToolView(this);
}

void MainView::showContextMenu(const QPoint& globalPos)
{
    if (!m_thumbnail || !m_mainWidget)
        return;
    m_mainWidget->showViewContextMenu(globalPos, m_thumbnail->persistentIndex(), m_auditioningSettingId);
}

void MainView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The scene rectangle follows the graphics view's size from (0, 0); mapGlobalToImage relies on
    // this when it uses a view point as a scene point.
    m_scene->setViewRect(QRect(QPoint(0, 0), m_graphicsView->size()));
    placeFailedNotice();
}

// ---- Controls bar

void MainView::setControlsVisible(bool visible)
{
    if (visible == m_controlsVisible)
        return;
    m_controlsVisible = visible;
    m_controls->setVisible(visible);
}

void MainView::setControlsPosition(int position)
{
    if (position == m_controlsPosition)
        return;
    m_controlsPosition = position;
    // Position 0 puts the bar above the view and any other value below it. Removing it first
    // avoids two entries in the layout.
    m_layout->removeWidget(m_controls);
    if (position == 0)
        m_layout->insertWidget(0, m_controls);
    else
        m_layout->addWidget(m_controls);
    m_controls->setVisible(m_controlsVisible);
}

bool MainView::isPinned() const
{
    return m_pinButton->isChecked();
}

void MainView::setPinned(bool pinned)
{
    if (pinned != m_pinButton->isChecked())
        m_pinButton->setChecked(pinned);
}

void MainView::showNormalButtons(bool shown)
{
    m_beforeAfterButton->setVisible(shown);
    m_auditionButton->setVisible(shown);
    m_pinButton->setVisible(shown);
}

void MainView::setAwaitingPreset(bool awaiting)
{
    if (awaiting == m_awaitingPreset)
        return;
    m_awaitingPreset = awaiting;
    m_cancelButton->hide();
    m_graphicsView->setVisible(!awaiting);
    m_dropPanel->setVisible(awaiting);
    showNormalButtons(!awaiting);
    // The graphics view was hidden while the panel showed, so the scene takes its size afresh.
    if (!awaiting)
        m_scene->setViewRect(QRect(QPoint(0, 0), m_graphicsView->size()));
}

void MainView::setAuditionReference(bool reference)
{
    if (reference == m_auditionReference)
        return;
    m_auditionReference = reference;
    m_cancelButton->setVisible(reference);
    showNormalButtons(!reference);
}

// Switches the pane to a preset under trial, or from one such preset to another. It needs a loaded
// thumbnail and ignores an empty or unchanged id; endAuditioning is the way out.
void MainView::setAuditioningSettingId(const QString& settingId)
{
    if (!m_thumbnail || settingId.isEmpty() || settingId == m_auditioningSettingId)
        return;
    m_auditioningSettingId = settingId;
    m_auditionStartTime = auditionClock();
    // Leaving the other two states shows the normal buttons again, so both come before the call
    // that hides them.
    setAwaitingPreset(false);
    if (m_auditionReference)
        setAuditionReference(false);
    m_filenameLabel->hide();
    SettingsManager* presets = SettingsManager::instance();
    m_presetLabel->setText(presets ? presets->settingName(settingId) : QString());
    showNormalButtons(false);
    m_cancelButton->hide();
    m_applyButton->show();
    m_discardButton->show();
    m_scene->setAuditionSettingId(settingId);
    emit auditioningSettingIdChanged(settingId);
}

void MainView::endAuditioning()
{
    if (m_auditioningSettingId.isEmpty())
        return;
    m_filenameLabel->show();
    m_presetLabel->clear();
    showNormalButtons(true);
    m_cancelButton->hide();
    m_applyButton->hide();
    m_discardButton->hide();
    m_auditioningSettingId.clear();
    m_auditionStartTime = -1;
    stopHighlight();
    m_scene->setAuditionSettingId(QString());
    emit auditioningSettingIdChanged(QString());
}

// ---- Highlight

int MainView::highlightState() const
{
    return m_controls->property("HighlightState").toInt();
}

void MainView::repolishBar(bool labelsToo)
{
    // A style sheet rule that depends on a property is applied anew only when the widget is
    // unpolished and polished. A blink passes false and spares the labels and buttons.
    QList<QWidget*> widgets = {m_controls};
    if (labelsToo)
        widgets << m_filenameLabel << m_presetLabel << m_cancelButton << m_applyButton << m_discardButton;
    for (QWidget* widget : widgets) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
    m_controls->update();
}

void MainView::updateHighlightState()
{
    // 0 is an empty pane, 1 loaded, 2 selected, 3 current; current wins when both hold.
    int state = 0;
    if (m_thumbnail)
        state = m_thumbnail->isCurrent() ? 3 : m_thumbnail->isSelected() ? 2 : 1;
    if (highlightState() != state) {
        m_controls->setProperty("HighlightState", state);
        repolishBar(true);
    }
    // Runs even when the state is unchanged: the constructor's first call finds 0 already set, and
    // these two buttons get their icons here.
    const bool current = m_thumbnail && m_thumbnail->isCurrent();
    // The current view's light bar takes the dark icons.
    m_auditionButton->setIcon(current ? barIcons().auditionCurrent : barIcons().audition);
    m_pinButton->setIcon(current ? barIcons().pinCurrent : barIcons().pin);
}

// Ticks 1 to 4 show states 2, 3, 2, 3 and the fifth stops the timer, 5 * 350 = 1750 ms after the
// start. Calling it again during a blink begins afresh.
void MainView::startHighlight()
{
    m_highlightCount = 0;
    m_highlightTimer->start();
}

// Ends a blink early and puts back the state that fits the thumbnail; with no blink running there
// is nothing to restore.
void MainView::stopHighlight()
{
    if (!m_highlightTimer->isActive())
        return;
    m_highlightCount = 0;
    m_highlightTimer->stop();
    updateHighlightState();
}

void MainView::highlightTimeout()
{
    if (++m_highlightCount == kBlinkSteps) {
        m_highlightCount = 0;
        m_highlightTimer->stop();
        return;
    }
    m_controls->setProperty("HighlightState", m_highlightCount % 2 ? 2 : 3);
    repolishBar(false);
}

// ---- Drops

bool MainView::droppedPresetId(const QMimeData* data, QString& settingId)
{
    if (!data || !data->hasFormat(kJsonFormat))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data->data(kJsonFormat), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("dragType")).toString() != QStringLiteral("preset")
        || !object.contains(QStringLiteral("settingId")))
        return false;
    // A value that is not a string reads as empty and is refused by the return below.
    settingId = object.value(QStringLiteral("settingId")).toString();
    return !settingId.isEmpty();
}

// Reads 16-byte ids until the data ends, all or nothing: 40 bytes hold two ids and a broken third,
// and the result is an empty list. A payload without the format reads as empty too.
QList<QUuid> MainView::droppedItemIds(const QMimeData* data)
{
    QList<QUuid> ids;
    if (!data)
        return ids;
    QDataStream stream(data->data(kThumbnailsFormat));
    while (!stream.atEnd() && ids.size() < kMaxDroppedIds) {
        QUuid id;
        stream >> id;
        if (stream.status() != QDataStream::Ok)
            return {};
        ids.append(id);
    }
    // Stopping at the limit leaves data unread, so an overlong list is discarded whole and not cut
    // short.
    return stream.atEnd() ? ids : QList<QUuid>();
}

// Thumbnails also need a visible controls bar and a pane that is not in an audition state. source
// is null for a drag from another program.
bool MainView::acceptsDrop(const QMimeData* data, const QObject* source) const
{
    if (!data)
        return false;
    const QString type = QString::fromUtf8(data->data(kDragTypeFormat));
    // Thumbnails only from this program's own widgets: an id list from
    // elsewhere names nothing of ours.
    if ((type == QStringLiteral("selectedImages") || type == QStringLiteral("specifiedImages")) && source
        && m_controlsVisible && !isInAuditionState())
        return true;
    QString settingId;
    return droppedPresetId(data, settingId);
}

// Expects data that acceptsDrop has passed, so it does not test for null. Of several thumbnails
// the first id alone counts, and an id for which MainWidget finds no thumbnail drops nothing.
void MainView::handleDrop(const QMimeData* data)
{
    const QString type = QString::fromUtf8(data->data(kDragTypeFormat));
    if (type == QStringLiteral("selectedImages") || type == QStringLiteral("specifiedImages")) {
        const QList<QUuid> ids = droppedItemIds(data);
        ThumbnailModel* first = ids.isEmpty() || !m_mainWidget ? nullptr : m_mainWidget->thumbnailForId(ids.first());
        if (first)
            emit thumbnailDropped(first);
        return;
    }
    QString settingId;
    if (droppedPresetId(data, settingId))
        emit presetDropped(settingId);
}

void MainView::passToDropWindow(QDropEvent* event)
{
    // The main window takes files even while the views are lent to another
    // window, where the event would never reach it by its parents.
    event->ignore();
    if (m_mainWidget && m_mainWidget->dropHandoff())
        m_mainWidget->dropHandoff()(event);
}

void MainView::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDrop(event->mimeData(), event->source()))
        event->acceptProposedAction();
    else
        passToDropWindow(event);
}

void MainView::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptsDrop(event->mimeData(), event->source()))
        event->acceptProposedAction();
    else
        passToDropWindow(event);
}

void MainView::dropEvent(QDropEvent* event)
{
    // handleDrop leans on this check, so it is made on the drop itself and not remembered from the
    // enter.
    if (!acceptsDrop(event->mimeData(), event->source())) {
        passToDropWindow(event);
        return;
    }
    event->acceptProposedAction();
    handleDrop(event->mimeData());
}
