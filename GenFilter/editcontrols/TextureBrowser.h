#pragma once

#include "MinimalStandardRandom.h"
#include "OverlayBrowser.h"
#include "OverlayPlacementHandle.h"
#include "ParameterControl.h"
#include "SingleLayer.h"

#include <QHash>
#include <QIcon>
#include <QMap>
#include <QPointer>

class ContextGrabber;
class QCheckBox;
class DoubleSliderControl;
class EditWindowServices;
class IntSliderControl;
class ParameterBatch;
class PicklistWidget;
class QAction;
class QGroupBox;
class QTimer;
class QToolButton;
class TextureSwitchControl;
class VignetteCenterControl;

// The overlay panel's content: a border, a light effect and a texture laid
// over the image, each one overlay layer whose text is the value of its key,
// plus the protection amount and protected point that keep light effects
// and textures off part of the image.
class TextureBrowser : public ParameterControl, public OverlayBrowser
{
    Q_OBJECT

public:
    explicit TextureBrowser(EditWindowServices* window = nullptr, QWidget* parent = nullptr);
    ~TextureBrowser() override;

    QVector<int> GetParameterKeys() const override;
    // Starts the choosers' loading and shows the registry defaults.
    void initialize();
    void applyValue(int key, const QVariant& value);
    void setLayerActive(bool active);
    // A kind's layer on or off, with the widgets that edit it.
    void setBorderEnabled(bool enabled);
    void setLightEffectEnabled(bool enabled);
    void setTextureEnabled(bool enabled);
    bool randomPending() const { return randomPending_; }

    // What the Overlays panel asks of its browser.
    void initTextures() override { initialize(); }
    bool isPickingRandomTexture() const override { return randomPending_; }
    void randomTextureValue(int& key, QString& value) const override;
    // Another texture of the last Random's kind, read from its settings and
    // flipped at random: what one more selected image gets; key 0 when none.
    void randomPreviewCandidate(int& key, QString& text) const;
    void setHasCurrentItem(bool hasCurrentItem) override;
    void reloadTextureLists() override;
    void refreshMoveHandle() override { syncPreviewHandle(); }

    // The kinds' widgets, by layer key.
    TextureSwitchControl* chooser(int key) const;
    QGroupBox* groupBox(int key) const;
    QToolButton* button(int key, const char* role) const;
    DoubleSliderControl* zoomSlider(int key) const;
    IntSliderControl* opacitySlider(int key) const;
    PicklistWidget* blendModePicklist(int key) const;
    IntSliderControl* protectSlider() const { return protect_; }
    VignetteCenterControl* protectLocation() const { return protectLocation_; }
    const SingleLayer& layer(int key) const;
    // The preview's placement handle; the panel places freely moving
    // overlays with it.
    void setPlacementHandle(const OverlayPlacementHandle& handle) { handle_ = handle; }
    int inPreviewKey() const { return inPreviewKey_; }
    QToolButton* moveRotateButton(int key) const;
    // Null unless the developer rows are on.
    QCheckBox* allowMoveFreelyBox(int key) const;
    QToolButton* updatePresetButton(int key) const;
    PicklistWidget* alignmentPicklist(int key) const;
    bool isMovePending() const;
    // The categories the kind's chooser last reported.
    QStringList categories(int key) const { return categories_.value(key); }

signals:
    void AddUndoStep(QVariant description);
    void pickingCenterChanged(bool pickingCenter);
    void appendLayer();
    void inPreviewChanged(bool inPreview);

public slots:
    void SetValueWithKey(int key, QVariant value) override;
    void cancelInPreview() override;
    // The placement handle's gestures.
    void onMoveBegin();
    void onMoveDelta(QPointF dragDelta);
    void onMoveEnd();
    void onMoveReset();
    void onRotateBegin();
    void onRotateAngle(double angle);
    void onRotateEnd();
    void onRotateReset();
    void nudge(int key, Qt::KeyboardModifiers modifiers);
    void commitMove();
    void checkCommitMove();

protected:
    // A focus-out of the preview's view ends a drag of the placement handle.
    bool eventFilter(QObject* watched, QEvent* event) override;

protected slots:
    void onSaveCurrentState(int key);
    void onRestoreConfig(int key);
    void onTextureSelected(int key, QString configStr, bool addUndo);
    void onUndoStep(QVariant step);
    void blendModePicklistEdited();
    void alignmentPicklistEdited();
    void moveRotateButtonClicked();
    void onTexturePreview(int key, QString params);
    void onCategoriesUpdated(int key, QStringList categories);
    // The developer rows (Debug/ShowOverlayOptions).
    void allowMoveFreelyClicked(bool checked);
    void updatePresetButtonClicked();
    // The group boxes' on/off switches.
    void onBorderEnableChecked(bool checked);
    void onLLEnableChecked(bool checked);
    void onDSEnableChecked(bool checked);
    // The flip and invert buttons; the light effect shows no invert button.
    void borderHOrientationClicked();
    void borderVOrientationClicked();
    void borderInvertClicked();
    void leakHOrientationClicked();
    void leakVOrientationClicked();
    void leakInvertClicked();
    void dsHOrientationClicked();
    void dsVOrientationClicked();
    void dsInvertClicked();
    // Switch the kind's layer off with an undo step; no button offers them.
    void borderClearClicked();
    void leakClearClicked();
    void dsClearClicked();
    void borderRandomClicked();
    void llRandomClicked();
    void dsRandomClicked();
    // The inner sliders, under their own keys; the value alone is used.
    void borderZoomChanged(int key, QVariant val);
    void zoomLLChanged(int key, QVariant val);
    void zoomDSChanged(int key, QVariant val);
    void opacBorderChanged(int key, QVariant val);
    void opacLLChanged(int key, QVariant val);
    void opacDSChanged(int key, QVariant val);
    void protectValueChanged(int key, QVariant val);
    void placeCenterSet(int key, QVariant val);
    // The protection controls are on while a light effect or texture is.
    void CheckProtectEnable();

private:
    struct Kind
    {
        int key = 0;
        const char* name = "";
        QGroupBox* group = nullptr;
        TextureSwitchControl* chooser = nullptr;
        QHash<QString, QToolButton*> buttons;
        DoubleSliderControl* zoom = nullptr;
        IntSliderControl* opacity = nullptr;
        PicklistWidget* blendMode = nullptr;
        QAction* opacityChoice = nullptr;
        QWidget* alignmentRow = nullptr;
        PicklistWidget* alignment = nullptr;
        QWidget* moveRotateRow = nullptr;
        QToolButton* moveRotate = nullptr;
        QCheckBox* allowMoveFreely = nullptr;
        QToolButton* updatePreset = nullptr;
        SingleLayer layer;
        QString savedConfig;
    };

    enum ButtonIcon { RandomIcon = 0, FlipVerticalIcon, FlipHorizontalIcon, InvertIcon };
    static QIcon buttonIcon(ButtonIcon which);
    void requestLayerIfNeeded();
    Kind* kindOf(int key);
    const Kind* kindOf(int key) const;
    void buildKind(Kind& kind, int zoomKey, double maximumZoom, double zoomPivot, int labelWidth);
    void setKindEnabled(Kind& kind, bool enabled);
    void enableChecked(int key, bool checked);
    void clearKind(int key);
    void zoomChanged(int key, const QVariant& value);
    void opacityChanged(int key, const QVariant& value);
    void commitLayer(Kind& kind, bool withUndo, const QVariant& description);
    void noteCommitted(Kind& kind, const QString& text);
    void toggle(Kind& kind, bool SingleLayer::*field, const QString& description);
    void randomize(Kind& kind);
    void refreshOverlayControls();
    void buildPlacementRows(Kind& kind, class QGridLayout* grid);
    void syncPreviewHandle();
    void leavePlacement();
    void watchPreviewView(bool on);
    QPointer<QObject> watchedView_;
    void bringHandleIntoView(const Kind& kind);
    Kind* placedKind();
    QString placementName(const Kind& kind) const;
    QString undoName(const Kind& kind) const;

    EditWindowServices* window_;
    Kind kinds_[3];
    IntSliderControl* protect_ = nullptr;
    VignetteCenterControl* protectLocation_ = nullptr;
    ParameterBatch* batch_ = nullptr;
    QMap<int, QString> lastApplied_;
    QMap<int, QStringList> categories_;
    bool applyingPreview_ = false;
    bool previewFromChooser_ = false;
    bool layerActive_ = false;
    bool hasCurrentItem_ = true;
    bool randomInProgress_ = false;
    bool randomPending_ = false;
    int randomPendingKey_ = 0;
    // Drawn from by the candidates asked for during a Random too.
    mutable MinimalStandardRandom random_;
    OverlayPlacementHandle handle_;
    int inPreviewKey_ = -1;
    QPointF startOffset_;
    QPointF startScenePos_;
    float startAngle_ = 0;
    QTimer* commitTimer_ = nullptr;
    ContextGrabber* arrows_ = nullptr;
};
