#pragma once

#include "ImageMediaItem.h"
#include "MediaList.h"
#include "WatermarkItemSettings.h"

#include <QColor>
#include <QDialog>
#include <QPointF>
#include <QPointer>

#include <memory>

class LvPushButton;
class MainScene;
class PositionRotationGraphicsItem;
class PresetControls;
class QGraphicsView;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QWindow;
class RequestServer;
class WatermarkImagePrompter;
class WatermarkItem;
class WatermarkPreset;
class WatermarkPresetManager;

// The watermark editor: a working preset of its own, built item by item on
// the left and shown live over the sample images on the right, where the
// active item is moved and turned with the handle or the arrow keys. The
// preset row loads stored presets into the working one; "Select" saves it
// into the selected preset (asking for a name when none is selected) and
// accepts. Callers read the result from the manager's selected preset.
class EditWatermarks : public QDialog
{
    Q_OBJECT

public:
    // server: where the preview renders come from (null: the media cache).
    EditWatermarks(const QList<ImageMediaItemPtr>& images, WatermarkPresetManager* manager, QWidget* parent = nullptr,
                   RequestServer* server = nullptr);
    ~EditWatermarks() override;

    void setSelectButtonText(const QString& text);

    // The image items of a list (others left out), for the preview.
    static QList<ImageMediaItemPtr> imagesOf(const MediaList& items);

    // Where a handle dragged to normalised (x, y) puts the item: the anchor
    // of each axis by thirds and the offset from it in percent. snap puts
    // each axis at an edge or the centre.
    static void placeFromNormalized(QPointF point, bool snap, int& anchor, int& offsetX, int& offsetY);
    // The normalised point of an item's anchor and offsets.
    static QPointF normalizedAnchorPoint(const WatermarkItemSettings& item);
    // One arrow-key step on one axis: the offset and its anchor bit (low,
    // centre or high) after moving by `step`.
    static void nudgeAxis(int step, int& offset, int& side);
    // Alt+arrow: the next quarter turn (0, -90, -180, -270).
    static int nudgedAngle(float angle, bool backwards);

    WatermarkPreset* scratchPreset() const { return scratch_; }
    PositionRotationGraphicsItem* positionItem() const { return positionItem_; }
    MainScene* previewScene() const { return scene_; }
    QGraphicsView* previewGraphicsView() const { return previewGraphicsView_; }
    PresetControls* presetControls() const { return presetControls_; }
    // The item widget of item `index` (drawing order), or null.
    WatermarkItem* itemWidget(int index) const;
    int activeItem() const { return activeItem_; }
    int currentImage() const { return currentImage_; }

public slots:
    void prevImage();
    void nextImage();
    void onSelectClicked();
    void onWatermarkItemAdded(int index);
    void onWatermarkItemRemoved(int index);
    void onWatermarkItemsSwapped(int a, int b);
    void onDataChanged();
    void onMoveUpRequested();
    void onMoveDownRequested();
    void onRemoveRequested();
    void onPositionRotationRequested(bool start);
    void onMoveBegin();
    void onMoveDelta(QPointF dragDelta, Qt::KeyboardModifiers modifiers);
    void onMoveEnd();
    void onMoveReset();
    void nudge(int key, Qt::KeyboardModifiers modifiers);
    void onRotateBegin();
    void onRotateAngle(qreal angle);
    void onRotateEnd();
    void onRotateReset();
    void onTypeChanged(WatermarkType type);
    void onTextChanged(QString text);
    void onFontChanged(QString font);
    void onItalicsChanged(bool italics);
    void onBoldChanged(bool bold);
    void onColorChanged(QColor color);
    void onSizeModeChanged(WatermarkSizeMode sizeMode);
    void onSizeChanged(int size);
    void onOpacityChanged(int opacity);
    void onImageChanged(QString image);
    void onImageDeleted(QString image);
    void onImageRenamed(QString oldName, QString newName);
    void onShadowEnableChanged(bool shadowEnable);
    void onShadowOffsetXChanged(int shadowOffsetX);
    void onShadowOffsetYChanged(int shadowOffsetY);
    void onShadowOpacityChanged(int shadowOpacity);
    void onShadowBlurChanged(int shadowBlur);
    void onMetadataTypeChanged(WatermarkMetadataType metadataType);
    void onDateTimeFormatChanged(QString dateTimeFormat);
    void onCustomDateTimeFormatChanged(QString customDateTimeFormat);
    void onScreenChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    void connectItem(WatermarkItem* item);
    int senderItemIndex() const;
    void showImage(int index);
    void stopPositionRotation();
    void updatePositionRotationItem();
    void replaceImageName(const QString& oldName, const QString& newName);

    QList<ImageMediaItemPtr> images_;
    WatermarkPresetManager* manager_;
    WatermarkPreset* scratch_;
    MainScene* scene_ = nullptr;
    PositionRotationGraphicsItem* positionItem_ = nullptr;
    int currentImage_ = -1;
    int activeItem_ = -1;
    QPointF dragStart_;
    QPointer<QWindow> window_;
    // Image dialogs lent to a manager that had none while the editor lives.
    std::unique_ptr<WatermarkImagePrompter> dialogs_;

    PresetControls* presetControls_ = nullptr;
    QVBoxLayout* watermarkItemLayout_ = nullptr;
    QToolButton* addWatermarkItemButton_ = nullptr;
    QGraphicsView* previewGraphicsView_ = nullptr;
    QWidget* previewControls_ = nullptr;
    QLabel* navLabel_ = nullptr;
    QToolButton* prevButton_ = nullptr;
    QToolButton* nextButton_ = nullptr;
    LvPushButton* cancelButton_ = nullptr;
    LvPushButton* selectButton_ = nullptr;
};
