#pragma once

#include "CropBoxGeometry.h"
#include "CropDragLimits.h"
#include "CropRotateValue.h"
#include "InPreviewParameterControl.h"

#include <QAction>
#include <QCursor>
#include <QHash>
#include <QImage>
#include <QItemSelection>
#include <QPersistentModelIndex>
#include <QLineF>
#include <QPointer>
#include <QUuid>

class DoubleSliderControl;
class MediaItemsModel;
class PreviewItem;
class QComboBox;
class QLabel;
class QToolButton;

// The "Crop and Rotate" tool for edits that keep the older crop ("CrRt",
// with its ratio name "CrAr"). Opening it enters crop mode: the preview
// shows the whole image turned under an upright crop frame, which is
// dragged, resized and rotated. Closing applies what changed on every image
// of the selection that was edited, as one undo step; Escape cancels. Crop
// mode never blanks the stored crop: the images are only shown whole
// (display mode 0x4000) until it ends, so a crash in crop mode loses nothing.
class CropAndRotateControl : public InPreviewParameterControl
{
    Q_OBJECT

public:
    static constexpr int kCropModeDisplay = 0x4000;

    explicit CropAndRotateControl(QWidget* parent = nullptr);
    ~CropAndRotateControl() override;

    // The control most recently made, while it lives.
    static CropAndRotateControl* instance();

    void setItemModel(MediaItemsModel* model);
    // Routed, the tool writes nothing into the items itself: each crop,
    // ratio and reset goes out through the signals below to the window,
    // which merges it into the whole edit (what is drawn on the picture
    // follows the crop). Unrouted, the tool writes the two values alone.
    void setRoutedWrites(bool routed) { routedWrites = routed; }
    bool hasRoutedWrites() const { return routedWrites; }
    // The preview picture of the current image, without its crop.
    void setImage(const QImage& image);

    QVector<int> GetParameterKeys() const override;
    void ResetToDefaults() override;
    QSize sizeHint() const override { return QSize(200, 60); }

    bool isCropping() const { return cropping; }
    // Whether a turn by the angle slider is under way (the fine grid shows).
    bool isTurningBySlider() const { return sliderRotating; }
    // The frame is being dragged on the preview.
    bool isDragging() const { return dragging; }
    const CropRotateValue& value() const { return current; }
    QString valueText() const;
    // The frame on the scene.
    QRectF frameRect() const;
    void previewZoomChanged() override;
    double previewScale() const { return scale; }
    QComboBox* ratioPicklist() const { return ratioBox; }
    // The straighten tool: armed, the next drag on the preview draws a line
    // that is then made horizontal (or vertical, when steep).
    QToolButton* levelToggle() const { return levelButton; }
    bool isLevelling() const { return levelMode; }
    // The window's checkable action of the panel: closing the panel through
    // it applies, so Close, Return and a double-click on the preview go
    // through it and the tool's button follows.
    void setCollapseAction(QAction* action);
    // The six rotation shortcuts, in the order left small, left, left large,
    // right small, right, right large.
    const QList<QAction*>& angleShortcuts() const { return angleActions; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void AddUndoStep(QVariant description);
    // The preview shows the image whole in crop mode, and as edited after.
    void displayModeRequested(QUuid id, int mode);
    // Routed writes: the new crop text of an item (shown afterwards with the
    // display mode), its new ratio name, its crop back to none; then once
    // that the crops changed, before AddUndoStep asks for the one step.
    void cropAndRotateChanged(QUuid id, QString value, int displayMode);
    void cropAndRotateAspectChanged(QUuid id, QString value);
    void cropAndRotateSetToDefault(QUuid id);
    void transformChanged();

public slots:
    void SetValueWithKey(int key, QVariant value) override;
    // Enters crop mode; false (and a log line) outside the editing window's
    // preview scene or without a current image.
    bool onStart();
    // Crop mode again, on the image the preview shows now: the current image
    // is loaded and the frame placed anew (onStart when not cropping).
    bool restart();
    void onApply();
    void onCancel();
    void onReset();
    // All of the images' adjustments were reset while in crop mode: the
    // frame goes back to the whole image, and crop mode ends on the reset
    // values instead of writing the crops it held back over them.
    void resetForTotalReset();
    // While cropping: every selected item's crop and aspect start again from their defaults.
    void resetForSelection();
    void swapOrientation();
    void setRatioName(const QString& name);
    // Arms the straighten tool, or leaves it.
    void onLevel();
    // Applies and closes the panel.
    void collapseParentPanel();
    // Forgets the custom ratio the picklist shows (offered in its context
    // menu) and goes back to Free.
    void deleteRatio();

protected:
    // The item's handlers below leave the widget's of the same names in reach.
    using QWidget::mousePressEvent;
    using QWidget::mouseMoveEvent;
    using QWidget::mouseReleaseEvent;
    using QWidget::mouseDoubleClickEvent;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

private slots:
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void onCurrentChanged(const QModelIndex& now, const QModelIndex& previous);
    void onRotationChanged(double value, bool fromSlider);

private:
    CropDragZone zoneAt(const QPointF& scenePoint, bool& none) const;
    void gatherOriginalParameters();
    void loadCurrent();
    void keepPending();
    void applyLeftImages();
    // The picklist: free, the image's own, print and screen ratios, "Custom..."
    // and the user's own, newest first.
    void populateRatioList();
    void onRatioChosen(const QString& name);
    bool askCustomRatio(double& w, double& h);
    void addCustomRatio(const QString& name);
    static QStringList customRatios();
    // The chosen ratio goes to the other selected images with their boxes
    // refitted.
    void rememberRatioForSelection();
    // The largest box of the named ratio inside value's, about its centre.
    static CropRotateValue fittedToRatio(const CropRotateValue& value, const QString& name, const QSizeF& image,
                                         float* ratio);
    // After a pan, the other selected images' crops move to the frame's centre.
    void propagateMoveToSelection();
    void finishItems(const QList<QUuid>& ids, bool write);
    void resetSelectedCrops();
    void setZoneCursor(const QPointF& scenePos);
    void setRotateCursor(const QPointF& scenePos);
    void applyRatio();
    // The framed part of the picture as the frame shows it, at the given
    // device pixel ratio.
    QPixmap framedPicture(double ratio) const;
    // On apply: the preview image shows the framed part until its render.
    void grabFramedPreview();
    // The preview image enters crop mode with the tool and leaves it with
    // it; a cancel gives it back the picture it showed before.
    void beginPreviewCropMode();
    void endPreviewCropMode(bool cancelled);
    // The preview's backdrop (its cropped picture, held until the whole
    // image's render arrives) fills the frame.
    void placeBackdrop();
    bool previewHoldsBackdrop() const;
    void placePreview();
    QSizeF imageSize() const;
    // The current image can be shown: an identifier, a usable file and a
    // known size.
    bool currentItemUsable() const;
    // A locked-ratio corner drag whose pointer crosses the other
    // orientation's diagonal turns the frame between landscape and portrait.
    bool crossesRatioDiagonal(const QPointF& scenePos) const;
    void flipOrientation(const QSizeF& image);
    void repaint();
    void registerAngleShortcuts();

    QPointer<MediaItemsModel> model;
    bool routedWrites = false;
    QPersistentModelIndex currentIndex;
    QPointer<PreviewItem> croppedPreview;
    QImage picture;
    CropRotateValue current;
    CropRotateValue dragStartValue;
    CroppedAndRotatedEdges edges;
    CropDragLimits limits;
    CropDragZone dragZone = CropDragZone::Move;
    bool dragging = false;
    bool dragLocked = false;
    // The width / height the drag keeps, 0 when free.
    float dragRatio = 0;
    QPointF dragStartScenePos;
    CropFrame sliderFrame;
    bool sliderRotating = false;
    bool cropping = false;
    float aspectRatio = -1;
    QString ratioName = QStringLiteral("Free");
    QPointF previewCentre;
    double scale = 1;
    QHash<QUuid, QString> originalCrop;
    QHash<QUuid, QString> originalAspect;
    QHash<QUuid, QString> pendingCrop;
    QHash<QUuid, QString> pendingAspect;

    QComboBox* ratioBox = nullptr;
    QString preferredRatio;
    QString lastRatioName = QStringLiteral("Free");

    QToolButton* swapButton = nullptr;
    QToolButton* levelButton = nullptr;
    QLabel* angleLabel = nullptr;
    bool levelMode = false;
    QPointer<QAction> collapseAction;
    // Upright, and turned by -90, -180 and -270 degrees.
    QCursor rotateCursors[4];
    bool ignoreNextRelease = false;
    bool levelLineStarted = false;
    QLineF levelLine;
    DoubleSliderControl* rotationSlider = nullptr;
    QList<QAction*> angleActions;
};
