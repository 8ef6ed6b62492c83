/*
 * Shows the histogram of the model's current image and routes the clipping controls between the
 * buttons, the preview and the editing window. A new current image, changed data or a fired timer
 * leads to requestHistogramFor, which keeps one request with the renderer and notes later ones in
 * reloadPending_; the answer comes back through onHistogramRendered and is matched by pendingId_.
 * Expanding connects the panel to the model, and the end of the collapse animation disconnects it.
 * While the panel is collapsed, two overlay wishes remember the button states, which are also
 * saved in the settings. setModel has to be called first, as it hooks up the expansion signals.
 */
#include "HistogramPanel.h"

#include "ClickableWidget.h"
#include "ClippingButton.h"
#include "DisplayModeCoordinator.h"
#include "DoubleSliderControl.h"
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "HistogramParameterControl.h"
#include "HistogramRenderer.h"
#include "HistogramWidget.h"
#include "ImageMediaItem.h"
#include "MediaItemsModel.h"
#include "MediaParams.h"
#include "NoEditWindow.h"
#include "PicklistWidget.h"
#include "Popover.h"
#include "SharedSettings.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int HistogramHeight = 101;
constexpr int DataLabelWidth = 45;
// Names within the panel's settings group. Renaming one loses the stored choice, because
// loadSettings then falls back to its default.
const char* const ChannelKey = "channel";
const char* const WantsBlackKey = "wantsOverlayBlack";
const char* const WantsWhiteKey = "wantsOverlayWhite";

// One icon holds a pixmap per state, so the button picks the right one itself when it is disabled
// or active.
QIcon menuIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/res/manage_preset.png"), QSize(16, 16), QIcon::Normal);
    icon.addFile(QStringLiteral(":/res/manage_preset_disabled.png"), QSize(16, 16), QIcon::Disabled);
    icon.addFile(QStringLiteral(":/res/manage_preset_active.png"), QSize(16, 16), QIcon::Active);
    return icon;
}

// The fixed width keeps the colour fields from pushing each other about as their numbers go from
// one digit to three. A label starts hidden because it is empty until colorHovered fills it.
QLabel* dataLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setProperty("DataField", true);
    label->setFixedWidth(DataLabelWidth);
    label->hide();
    return label;
}

} // namespace

// Builds the widgets, then applies the stored settings, and connects the renderer last. No
// histogram is requested here: that waits for setModel.
HistogramPanel::HistogramPanel(EditWindowServices* window, HistogramRenderer* renderer, QWidget* parent,
                               const QString& identifier, const QString& displayName)
    : ControlPanel(identifier, displayName, parent, false, true)
    , window_(window)
    , renderer_(renderer)
    , content_(new QWidget(this))
    , controlBar_(new QWidget(this))
    , blackAction_(new QAction(tr("Set Black Clipping Threshold..."), this))
    , whiteAction_(new QAction(tr("Set White Clipping Threshold..."), this))
    , histogram_(new HistogramWidget(content_))
    , menu_(new QMenu(this))
    , status_(new QLabel(content_))
    , red_(dataLabel(content_, "rLabel"))
    , green_(dataLabel(content_, "gLabel"))
    , blue_(dataLabel(content_, "bLabel"))
    , reset_(new QToolButton(content_))
    , channels_(new PicklistWidget(controlBar_))
{
    // Both timers fire once per start. The first gathers a burst of image changes into one reload;
    // the second delays the new request that follows a histogram made from a thumbnail.
    reloadTimer_.setSingleShot(true);
    reloadTimer_.setInterval(200);
    thumbnailTimer_.setSingleShot(true);
    thumbnailTimer_.setInterval(4000);
    connect(&reloadTimer_, &QTimer::timeout, this, &HistogramPanel::loadHistogramCurrent);
    connect(&thumbnailTimer_, &QTimer::timeout, this, &HistogramPanel::checkFromThumbnail);
    registerShortcut(QKeySequence());

    content_->setProperty("HistogramPanel", true);
    setContentWidget(content_);
    auto* layout = new QVBoxLayout(content_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    histogram_->setFixedHeight(HistogramHeight);
    layout->addWidget(histogram_);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    status_->setObjectName(QStringLiteral("statusLabel"));
    status_->setProperty("DataField", true);
    status_->hide();
    row->addWidget(status_);
    row->addWidget(red_);
    row->addWidget(green_);
    row->addWidget(blue_);
    row->addStretch();
    reset_->setObjectName(QStringLiteral("resetLuminanceButton"));
    // The button shares the histogram's own action, so its text, enabled state and effect come
    // from there.
    reset_->setDefaultAction(histogram_->resetAction());
    reset_->hide();
    row->addWidget(reset_);
    row->addStrut(24);
    layout->addLayout(row);
    connect(histogram_, &HistogramWidget::activeStatusChanged, status_, &QLabel::setText);

    // The preview's overlays follow the clipping buttons.
    connect(histogram_, &HistogramWidget::shadowClippingChanged, this, [this](bool on) {
        // coordinator_ is read when the signal arrives, because the delegating constructor sets it
        // only after this body has run. If the coordinator is destroyed later, the QPointer
        // becomes null and the window's services take over.
        if (coordinator_)
            coordinator_->setShowClipOverlayBlack(on);
        else
            services()->setClipOverlays(on, histogram_->highlightClippingButton()->activated());
    });
    // Without a coordinator both overlay states go out in one call, so the other button's present
    // state has to be sent along or its overlay would change too.
    connect(histogram_, &HistogramWidget::highlightClippingChanged, this, [this](bool on) {
        if (coordinator_)
            coordinator_->setShowClipOverlayWhite(on);
        else
            services()->setClipOverlays(histogram_->shadowClippingButton()->activated(), on);
    });

    setControlBarWidget(controlBar_);
    setControlBarWidgetOnlyWhenExpanded(true);
    auto* bar = new QHBoxLayout(controlBar_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(4);
    channels_->setObjectName(QStringLiteral("channelPicklist"));
    channels_->setToolTip(tr("Select which channels to display in the Histogram"));
    // The number stored with each item, not its row, goes to setChannel and into the settings.
    // Rows can be reordered without changing what a saved channel means, but the numbers cannot.
    channels_->addItem(tr("RGB"), 0);
    channels_->addItem(tr("Red"), 1);
    channels_->addItem(tr("Green"), 2);
    channels_->addItem(tr("Blue"), 3);
    channels_->setCurrentIndex(0);
    connect(channels_, &PicklistWidget::currentIndexEdited, this,
            [this] { histogram_->setChannel(channels_->currentData().toInt()); });
    bar->addWidget(channels_);
    auto* menuButton = new QToolButton(controlBar_);
    menuButton->setObjectName(QStringLiteral("menuButton"));
    menuButton->setFixedSize(20, 20);
    menuButton->setIcon(menuIcon());
    menuButton->setIconSize(QSize(16, 16));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setAutoRaise(true);
    menuButton->setProperty("MenuIndicator", false);
    menu_->setObjectName(QStringLiteral("clippingMenu"));
    menu_->addAction(blackAction_);
    menu_->addAction(whiteAction_);
    menuButton->setMenu(menu_);
    bar->addWidget(menuButton);
    connect(blackAction_, &QAction::triggered, this, &HistogramPanel::onBlackClippingThresholdTriggered);
    connect(whiteAction_, &QAction::triggered, this, &HistogramPanel::onWhiteClippingThresholdTriggered);

    // The two ranges do not overlap (0 to 127 and 128 to 255), so the black slider cannot be moved
    // past the white one.
    blackWidget_ = makeThresholdWidget(blackSlider_, tr("Black clipping threshold on a scale of 0 to 255"), 0, 127,
                                       0.5);
    whiteWidget_ = makeThresholdWidget(whiteSlider_, tr("White clipping threshold on a scale of 0 to 255"), 128,
                                       255, 254.5);
    connect(blackSlider_, &ParameterControl::ValueChanged, this, &HistogramPanel::onBlackClippingThresholdValueChanged);
    connect(whiteSlider_, &ParameterControl::ValueChanged, this, &HistogramPanel::onWhiteClippingThresholdValueChanged);

    onThresholdChanged();
    // A function is handed over rather than a value, so that the window's setting is looked up at
    // the time of asking.
    histogram_->setToolTipsCheck([this] { return services()->showToolTips(); });
    loadSettings();
    // Has to follow loadSettings: the picklist now holds the restored channel, whereas earlier it
    // would still give 0, the RGB item.
    histogram_->setChannel(channels_->currentData().toInt());
    if (renderer_)
        connect(renderer_, &HistogramRenderer::histogramRendered, this, &HistogramPanel::onHistogramRendered);
}

HistogramPanel::HistogramPanel(const QString& identifier, const QString& displayName, EditWindowServices* window,
                               HistogramRenderer* renderer, DisplayModeCoordinator* coordinator, QWidget* parent)
    : HistogramPanel(window, renderer, parent, identifier, displayName)
{
    coordinator_ = coordinator;
    // With a null coordinator the panel behaves as the other constructor left it, and the overlays
    // go through services().
    if (!coordinator)
        return;
    // The buttons show what the preview shows, whoever switched it.
    connect(coordinator, &DisplayModeCoordinator::showClipOverlayBlackChanged, histogram_,
            &HistogramWidget::setShadowClipping);
    connect(coordinator, &DisplayModeCoordinator::showClipOverlayWhiteChanged, histogram_,
            &HistogramWidget::setHighlightClipping);
}

HistogramPanel::~HistogramPanel()
{
    // Cancels a request still in flight while the members it needs exist. The threshold widgets
    // are deleted by hand because they have no parent except while a popover shows them; deleting
    // one then also takes it out of that popover.
    disconnectFromModel();
    delete blackWidget_;
    delete whiteWidget_;
}

EditWindowServices* HistogramPanel::services() const
{
    // Every service has a default body, so a panel without a window still
    // answers (and logs what it cannot do).
    static NoEditWindow none;
    if (window_)
        return window_;
    // Looked up on each call and not kept, so a window installed after the panel was built is used
    // from then on.
    EditWindowServices* installed = EditWindowServices::installed();
    return installed ? installed : &none;
}

// Returns a widget without a parent, which the panel owns and deletes in its destructor. The
// slider is handed back through the reference, and must be set before the caller connects to its
// value signal.
QWidget* HistogramPanel::makeThresholdWidget(DoubleSliderControl*& slider, const QString& toolTip, double minimum,
                                             double maximum, double fallback)
{
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setSpacing(0);
    layout->setContentsMargins(8, 0, 0, 0);
    slider = new DoubleSliderControl(0, tr("Threshold"), toolTip, services()->sliderLabelWidth({ tr("Threshold") }),
                                     2, minimum, maximum, 1);
    slider->setFallbackDefault(fallback);
    slider->showValue(fallback);
    layout->addWidget(slider);
    connect(slider, &SliderControl::mouseWasReleased, this, &HistogramPanel::onThresholdAdjustmentFinished);
    return widget;
}

// Runs the popover until it is closed. The panel may be destroyed in the meantime, so after exec
// no member may be touched unless self is still set; content is then gone as well, deleted by the
// destructor.
void HistogramPanel::showThresholdPopover(QWidget* content, DoubleSliderControl* slider, float value)
{
    QPointer<HistogramPanel> self(this);
    QPointer<Popover> popover(new Popover);
    content->setMinimumWidth(controlBar()->width());
    // Loads the window's present threshold, since it may have changed since the slider was last
    // shown.
    slider->showValue(value);
    popover->setWidget(content);
    const QRect anchor(controlBar()->mapToGlobal(QPoint(0, -40)), controlBar()->size());
    popover->exec(anchor, 0, 0);
    // The content outlives the popover, to be shown again next time.
    if (self)
        content->setParent(nullptr);
    // Comes after content has been detached, because a widget deletes its children along with
    // itself. If the popover is already gone the pointer is null and the delete does nothing.
    delete popover.data();
}

void HistogramPanel::onBlackClippingThresholdTriggered()
{
    showThresholdPopover(blackWidget_, blackSlider_, services()->clipBlackThreshold());
}

void HistogramPanel::onWhiteClippingThresholdTriggered()
{
    showThresholdPopover(whiteWidget_, whiteSlider_, services()->clipWhiteThreshold());
}

// Runs for each value the slider reports, so the window follows during the drag. The thumbnail is
// refreshed only when the mouse is released.
void HistogramPanel::onBlackClippingThresholdValueChanged(int, QVariant value)
{
    services()->setClipBlackThreshold(value.toFloat());
}

void HistogramPanel::onWhiteClippingThresholdValueChanged(int, QVariant value)
{
    services()->setClipWhiteThreshold(value.toFloat());
}

void HistogramPanel::onThresholdAdjustmentFinished()
{
    // The thumbnails show the new thresholds too.
    services()->refreshCurrentThumbnail();
}

// Pulls both thresholds from the window, so it serves for the first display as well as for later
// changes.
void HistogramPanel::onThresholdChanged()
{
    histogram_->setThresholds(services()->clipBlackThreshold(), services()->clipWhiteThreshold());
}

void HistogramPanel::setTimerIntervals(int reloadMs, int thumbnailCheckMs)
{
    reloadTimer_.setInterval(reloadMs);
    thumbnailTimer_.setInterval(thumbnailCheckMs);
}

HistogramParameterControl* HistogramPanel::parameterControl() const
{
    return histogram_->parameterControl();
}

// Each call appends a separator and a further submenu, so call it once per panel. The actions stay
// owned by the caller, as a menu does not take them over.
void HistogramPanel::addSampleSizeActions(const QList<QAction*>& actions)
{
    menu_->addSeparator();
    QMenu* sizes = menu_->addMenu(tr("RGB Sample Size"));
    sizes->addActions(actions);
}

void HistogramPanel::setModel(MediaItemsModel* model)
{
    // Must come before model_ is replaced: disconnecting looks up the current index in the old
    // model to drop that image's request.
    disconnectFromModel();
    model_ = model;
    if (expanded()) {
        connectToModel();
        applyOverlayWishes();
    }
    // setModel may run again for another model. The unique connection keeps each slot from being
    // called twice per signal.
    connect(this, &ControlPanel::expandedChanged, this, &HistogramPanel::onExpandedChanged, Qt::UniqueConnection);
    connect(this, &ControlPanel::animationFinished, this, &HistogramPanel::onAnimationFinished,
            Qt::UniqueConnection);
}

// Gives an invalid index when there is no model or no selection model, so callers need only check
// isValid().
QModelIndex HistogramPanel::currentIndex() const
{
    if (!model_ || !model_->selectionModel())
        return QModelIndex();
    return model_->selectionModel()->currentIndex();
}

// Does nothing when already connected, as happens if the panel is expanded again before its
// collapse animation has ended.
void HistogramPanel::connectToModel()
{
    if (connected_ || !model_)
        return;
    connected_ = true;
    // The selection model announces changes only, so an image that is already current has to be
    // loaded by hand.
    const QModelIndex current = currentIndex();
    if (current.isValid())
        onCurrentChanged(current, QModelIndex());
    QItemSelectionModel* selection = model_->selectionModel();
    if (selection)
        modelConnections_ << connect(selection, &QItemSelectionModel::currentChanged, this,
                                     &HistogramPanel::onCurrentChanged);
    modelConnections_ << connect(model_, &QAbstractItemModel::dataChanged, this, &HistogramPanel::onDataChanged);
    modelConnections_ << connect(model_, &QAbstractItemModel::modelAboutToBeReset, this,
                                 &HistogramPanel::onModelAboutToBeReset);
    if (renderer_)
        modelConnections_ << connect(renderer_, &HistogramRenderer::showOriginalChanged, this,
                                     &HistogramPanel::onShowOriginalChanged);
}

// Cuts just the connections made in connectToModel; those to the buttons, the coordinator and the
// renderer's results stay.
void HistogramPanel::disconnectFromModel()
{
    if (!connected_)
        return;
    for (const QMetaObject::Connection& connection : modelConnections_)
        disconnect(connection);
    modelConnections_.clear();
    // Treats the current image as left, which cancels its request, starts the clear timer and
    // hides the status row.
    const QModelIndex current = currentIndex();
    if (current.isValid())
        onCurrentChanged(QModelIndex(), current);
    connected_ = false;
}

void HistogramPanel::applyOverlayWishes()
{
    showClipOverlays(wantsOverlayBlack_, wantsOverlayWhite_);
}

void HistogramPanel::showClipOverlays(bool black, bool white)
{
    // Mind the argument order: the coordinator takes white first, the services take black first.
    // Swapping them would compile without complaint.
    if (coordinator_)
        coordinator_->setShowClipOverlay(white, black);
    else
        services()->setClipOverlays(black, white);
}

void HistogramPanel::setShadowClipping(bool shown)
{
    histogram_->setShadowClipping(shown);
}

void HistogramPanel::setHighlightClipping(bool shown)
{
    histogram_->setHighlightClipping(shown);
}

void HistogramPanel::onExpandedChanged(bool expanded)
{
    if (expanded) {
        connectToModel();
        applyOverlayWishes();
        return;
    }
    // The wishes must be read before the overlays go off, because the coordinator reports the
    // change back to the buttons and both would then read as unchecked.
    wantsOverlayBlack_ = histogram_->isShadowClippingChecked();
    wantsOverlayWhite_ = histogram_->isHighlightClippingChecked();
    if (coordinator_) {
        // Each overlay the preview shows goes off; the wishes remember them.
        if (coordinator_->showClipOverlayBlack())
            coordinator_->setShowClipOverlayBlack(false);
        if (coordinator_->showClipOverlayWhite())
            coordinator_->setShowClipOverlayWhite(false);
    } else if (wantsOverlayBlack_ || wantsOverlayWhite_) {
        services()->setClipOverlays(false, false);
    }
}

// The model is let go only after the animation, so the histogram stays filled while the panel
// closes. If the panel has been expanded again by then, the connection is kept.
void HistogramPanel::onAnimationFinished()
{
    if (!expanded() && connected_)
        disconnectFromModel();
}

void HistogramPanel::refreshState()
{
    disconnectFromModel();
    // While expanded the buttons hold the truth; while collapsed the wishes do. Since saveSettings
    // stores a button state or a wish, an old wish left standing here would save an overlay as on
    // after the user had switched it off.
    if (expanded()) {
        wantsOverlayBlack_ = histogram_->isShadowClippingChecked();
        wantsOverlayWhite_ = histogram_->isHighlightClippingChecked();
    }
    saveSettings();
    ControlPanel::refreshState();
}

// Forgets a scheduled reload as well as the request in flight. With pendingId_ back at -1, a late
// answer to the cancelled request no longer matches and is ignored.
void HistogramPanel::dropPendingRequest()
{
    reloadTimer_.stop();
    if (renderer_ && pendingId_ >= 0)
        renderer_->cancelHistogram(pendingId_);
    histogram_->setBusy(false);
    reloadPending_ = false;
    pendingId_ = -1;
}

void HistogramPanel::setStatusVisible(bool visible)
{
    status_->setVisible(visible);
    reset_->setVisible(visible);
}

// An invalid index stands for no image: a valid previous clears the old state, a valid current
// loads the new one. The callers here pass just one of them to do one half.
void HistogramPanel::onCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (previous.isValid()) {
        dropPendingRequest();
        histogram_->startClearTimer();
        setStatusVisible(false);
    }
    // Waits for the event loop. loadHistogramCurrent then reads the index afresh, so it loads
    // whichever image is current by that time.
    if (current.isValid())
        QTimer::singleShot(0, this, &HistogramPanel::loadHistogramCurrent);
}

// A selection model does not emit currentChanged when its model is reset. The old image has to be
// left here, while its index is still valid.
void HistogramPanel::onModelAboutToBeReset()
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        onCurrentChanged(QModelIndex(), current);
}

void HistogramPanel::loadHistogramCurrent()
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        requestHistogramFor(current, true);
}

// Starts a request, or marks a reload if one is running: three calls during one render lead to a
// single further request. Items that are not images leave everything as it was.
void HistogramPanel::requestHistogramFor(const QModelIndex& index, bool allowThumbnail)
{
    const QVariant data = index.data(MediaItemsModel::MediaItemRole);
    if (!data.isValid())
        return;
    const auto image = std::dynamic_pointer_cast<ImageMediaItem>(data.value<MediaItemPtr>());
    if (!image || image->isNull())
        return;
    // An image that cannot be rendered gets no answer, so an older request must not go on and fill
    // the panel.
    if (!image->isRenderable()) {
        dropPendingRequest();
        setStatusVisible(false);
        return;
    }
    if (!renderer_)
        return;
    if (pendingId_ < 0) {
        pendingId_ = renderer_->requestHistogram(image, allowThumbnail);
        histogram_->setBusy(true);
    } else {
        reloadPending_ = true;
    }
    setStatusVisible(true);
}

void HistogramPanel::onHistogramRendered(int renderId, HistogramData histogramData)
{
    // Drops answers whose request was cancelled or replaced, which would otherwise show the
    // histogram of another image.
    if (renderId != pendingId_)
        return;
    pendingId_ = -1;
    histogram_->setBusy(false);
    histogram_->setHistogramData(histogramData);
    // The data just shown is already out of date, so a reload is scheduled. The thumbnail check is
    // skipped in that case because a new request follows anyway.
    if (reloadPending_) {
        reloadPending_ = false;
        if (!reloadTimer_.isActive())
            reloadTimer_.start();
    } else if (histogramData.isFromThumbnail()) {
        thumbnailTimer_.start();
    }
}

// Asks again without allowing a thumbnail. The state may have changed since the timer started, so
// this stops if a request is running, the data is empty or no longer from a thumbnail, or there is
// no current image.
void HistogramPanel::checkFromThumbnail()
{
    const QModelIndex current = currentIndex();
    if (pendingId_ >= 0 || histogram_->histogramData().binCount() == 0
        || !histogram_->histogramData().isFromThumbnail() || !current.isValid())
        return;
    requestHistogramFor(current, false);
}

void HistogramPanel::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                   const QVector<int>& roles)
{
    if (!MediaItemsModel::rolesAffectImage(roles) || (renderer_ && renderer_->showOriginal()))
        return;
    // Only the row range under the same parent counts. With row 5 current, a change to rows 3 to 7
    // reloads and one to rows 6 to 9 does not.
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.parent() != topLeft.parent() || current.row() < topLeft.row()
        || current.row() > bottomRight.row())
        return;
    // A running timer is not restarted, so steady changes cannot put the reload off forever. With
    // the 200 ms interval, changes at 0, 50 and 150 ms give one reload at 200 ms.
    if (!reloadTimer_.isActive())
        reloadTimer_.start();
}

// Asks at once, without the reload timer, but only for an active panel and an image whose
// parameter under this key is true.
void HistogramPanel::onShowOriginalChanged(bool)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !active_)
        return;
    const MediaParams params = current.data(MediaItemsModel::MediaParamsRole).value<MediaParams>();
    if (params.value(fourCharCode("SEmo")).toBool())
        requestHistogramFor(current, true);
}

void HistogramPanel::activeChanged(bool active)
{
    active_ = active;
}

void HistogramPanel::colorHovered(QRgb color)
{
    red_->setText(tr("R: %1").arg(qRed(color)));
    green_->setText(tr("G: %1").arg(qGreen(color)));
    blue_->setText(tr("B: %1").arg(qBlue(color)));
    red_->show();
    green_->show();
    blue_->show();
}

void HistogramPanel::colorHoverLeft()
{
    for (QLabel* label : { red_, green_, blue_ }) {
        label->clear();
        label->hide();
    }
}

void HistogramPanel::loadSettings()
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    // -1 means that no channel was stored. An unknown number is not found in the picklist, and the
    // present choice stays.
    const int channel = settings.value(QLatin1String(ChannelKey), -1).toInt();
    if (channel != -1) {
        const int index = channels_->findData(channel);
        if (index >= 0)
            channels_->setCurrentIndex(index);
    }
    // Only the wishes are set here; the overlays follow when setModel finds the panel expanded or
    // when it is expanded later.
    wantsOverlayBlack_ = settings.value(QLatin1String(WantsBlackKey), wantsOverlayBlack_).toBool();
    wantsOverlayWhite_ = settings.value(QLatin1String(WantsWhiteKey), wantsOverlayWhite_).toBool();
}

void HistogramPanel::saveSettings() const
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QLatin1String(ChannelKey), channels_->currentData());
    settings.setValue(QLatin1String(WantsBlackKey), histogram_->isShadowClippingChecked() || wantsOverlayBlack_);
    settings.setValue(QLatin1String(WantsWhiteKey), histogram_->isHighlightClippingChecked() || wantsOverlayWhite_);
}
