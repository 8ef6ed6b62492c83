#pragma once

#include <QUuid>
#include <QWidget>

#include <memory>

class ImageMediaItem;
class MainScene;
class PresetManager;
class QGraphicsView;
class RequestServer;

// A small frameless window beside the watermark choice that shows the
// sample image with one watermark preset drawn, rendered by the media cache
// like any preview. It never takes the focus and lets the pointer through,
// so it cannot end the hover that shows it.
class WatermarkPreview : public QWidget
{
    Q_OBJECT

public:
    // The largest side of the window.
    static constexpr int kMaximumSide = 700;
    static constexpr int kFitMargin = 8;

    // server: where the renders come from (null: the media cache).
    explicit WatermarkPreview(QWidget* parent = nullptr, RequestServer* server = nullptr);
    ~WatermarkPreview() override;

    // Only the first call with a manager counts: it keeps the manager and
    // the sample and fixes the window's size.
    void initialize(PresetManager* manager, const ImageMediaItem& sample);
    void setPresetId(const QUuid& id) { presetId_ = id; }
    QUuid presetId() const { return presetId_; }
    MainScene* scene() const { return scene_; }

    // The window for a sample of that cropped size: the size plus the fit
    // margin, scaled into kMaximumSide x kMaximumSide keeping its aspect.
    static QSize windowSize(const QSize& croppedSize);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    PresetManager* presetManager_ = nullptr;
    QGraphicsView* graphicsView_;
    MainScene* scene_;
    std::shared_ptr<ImageMediaItem> sample_;
    QUuid presetId_;
};
