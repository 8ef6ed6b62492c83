/*
 * Shows a sample image with a preset's watermark items in a small frameless window that takes
 * neither input nor focus. initialize() supplies the preset manager and the sample and fixes the
 * window size, so it has to come before the first useful show. Each show loads the scene from the
 * sample and the current preset, and each hide empties it again.
 */
#include "WatermarkPreview.h"

#include "ColorManager.h"
#include "DisplayParams.h"
#include "ImageMediaItem.h"
#include "MainScene.h"
#include "PresetManager.h"
#include "WatermarkPreset.h"

#include <QGraphicsView>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

WatermarkPreview::WatermarkPreview(QWidget* parent, RequestServer* server)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput
                          | Qt::WindowDoesNotAcceptFocus)
{
    // Must precede the creation of the scene, which is given objectName().
    setObjectName(QStringLiteral("WatermarkPreview"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    graphicsView_ = new QGraphicsView(this);
    graphicsView_->setObjectName(QStringLiteral("previewGraphicsView"));
    graphicsView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    graphicsView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    graphicsView_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(graphicsView_);
    scene_ = new MainScene(objectName(), graphicsView_, server);
    scene_->setFitMargin(kFitMargin);
    // The preview's zoom is always the fit; nothing of it is remembered.
    scene_->skipZoomStateRestore();
    graphicsView_->setScene(scene_);
}

WatermarkPreview::~WatermarkPreview() = default;

// The margin is added before the limit is applied, so it shrinks along with the image. A padded
// size twice as wide as high and over the limit becomes kMaximumSide by half of that.
QSize WatermarkPreview::windowSize(const QSize& croppedSize)
{
    QSize size(croppedSize.width() + kFitMargin, croppedSize.height() + kFitMargin);
    if (size.width() > kMaximumSide || size.height() > kMaximumSide)
        size = size.scaled(kMaximumSide, kMaximumSide, Qt::KeepAspectRatio);
    return size;
}

void WatermarkPreview::initialize(PresetManager* manager, const ImageMediaItem& sample)
{
    // Only the first call with a manager counts; later ones change neither sample nor size.
    if (!manager || presetManager_)
        return;
    presetManager_ = manager;
    sample_ = std::make_shared<ImageMediaItem>(sample);
    setFixedSize(windowSize(sample_->croppedSize()));
}

void WatermarkPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scene_->setWindowColorProfile(ColorManager::displayProfileForView(window()->winId()));
    scene_->setViewRect(QRect(QPoint(0, 0), graphicsView_->size()));
    if (sample_ && !sample_->id().isNull())
        scene_->setMediaItem(sample_, QPixmap());
    // Looked up anew on each show; an unknown id or another kind of preset leaves the sample
    // without watermark items.
    auto* preset = presetManager_ ? qobject_cast<WatermarkPreset*>(presetManager_->findPreset(presetId_)) : nullptr;
    if (preset) {
        DisplayParams display;
        display.setWatermarkItems(preset->items());
        scene_->setDisplayParams(display);
    }
    // Deferred to the event loop so that the fit runs after this show event has been handled;
    // `this` as context drops the call if the widget is destroyed first.
    QTimer::singleShot(0, this, [this] { scene_->zoomFit(); });
}

void WatermarkPreview::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    scene_->clearDisplayParams();
    // Nothing renders while hidden; the next show builds the preview anew.
    scene_->clearMediaItem(true);
}

void WatermarkPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scene_->setViewRect(QRect(QPoint(0, 0), graphicsView_->size()));
}
