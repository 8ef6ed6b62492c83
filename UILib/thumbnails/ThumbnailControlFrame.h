#pragma once

#include "ColorLabelPicker.h"
#include "FlagPicker.h"
#include "ThumbnailControlState.h"

#include <QBrush>
#include <QColor>
#include <QGraphicsWidget>
#include <QPersistentModelIndex>
#include <QPointer>

class ClickableGraphicsWidget;
class ColorLabelPickerGraphicsWidget;
class FlagPickerGraphicsWidget;
class GraphicsSpacerItem;
class MetadataRotatorGraphicsWidget;
class QAbstractItemModel;
class QGraphicsLinearLayout;
class QPixmap;
class ThumbnailFrameHost;

// The controls over one thumbnail: a metadata line, rotate and flip buttons,
// the pick flag, the rating and the colour label, a "Convert to DNG" offer,
// and the edited and virtual-copy badges. It reads its item from the model,
// decides what shows from the view's control choices, the cell height, the
// pointer and the item's own values, and turns clicks into signals; the view
// applies them. It never writes to the model.
class ThumbnailControlFrame : public QGraphicsWidget
{
    Q_OBJECT

public:
    enum Button { RotateLeft = 0, RotateRight = 1, FlipHorizontal = 2, FlipVertical = 3 };
    // The control numbers of the view's choices.
    enum Control { MetadataControl = 0, RotateFlipControl = 1, FlagControl = 2, RatingControl = 3,
                   ColorControl = 4, ModifiedControl = 5 };

    ThumbnailControlFrame(ThumbnailFrameHost* host, QGraphicsItem* parent = nullptr);
    explicit ThumbnailControlFrame(QGraphicsItem* parent = nullptr);
    ~ThumbnailControlFrame() override;

    // The 36 process-wide pixmaps, loaded by the first frame and kept.
    static void loadPixmaps();
    // 1..36 in loading order; null before loading.
    static const QPixmap* pixmap(int entry);
    static const QPixmap* buttonPixmap(Button button, bool active, bool reverse, bool small);

    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return model_; }
    void setIndex(const QPersistentModelIndex& index);
    const QPersistentModelIndex& index() const { return index_; }
    MetadataRotatorGraphicsWidget* metadataWidget() const { return metadata_; }
    bool isMetadataVisible() const;

    // The cell's size; the controls lay out over it at once.
    void setFixedSize(const QSizeF& size);
    void setCellSize(const QSizeF& size) { setFixedSize(size); }
    QSizeF cellSize() const { return cellSize_; }
    // Where the image lies in the cell; all zero while there is none.
    void setImageRect(const QRectF& rect);
    QRectF imageRect() const { return imageRect_; }
    // A file operation runs: no drag starts from the thumbnail.
    bool isFileOperationInProgress() const;
    void setFileOperationInProgress(bool inProgress) { fileOperationInProgress_ = inProgress; }
    // Reads flag, rating and label back from the model after a refused change.
    void refreshTagging();
    bool isControlVisible(int control) const;

    bool isCurrent() const { return current_; }
    bool isSelected() const { return selected_; }
    bool isHovered() const { return hovered_; }
    bool usesSmallControls() const { return smallControls_; }
    bool isConvertible() const { return convertible_; }
    // The dog-ear over this frame's background.
    const QPixmap* virtualCopyPixmap() const;

    // The children, for the view and for tests.
    ClickableGraphicsWidget* button(Button button) const { return buttons_[button]; }
    FlagPickerGraphicsWidget* flagPicker() const { return flagPicker_; }
    QGraphicsWidget* ratingPicker() const { return ratingPicker_; }
    ColorLabelPickerGraphicsWidget* colorLabelPicker() const { return colorLabelPicker_; }
    ClickableGraphicsWidget* convertButton() const { return convertButton_; }
    ClickableGraphicsWidget* modifiedBadge() const { return modifiedBadge_; }
    ClickableGraphicsWidget* virtualCopyBadge() const { return virtualCopyBadge_; }
    GraphicsSpacerItem* rotateGap() const { return rotateGap_; }
    GraphicsSpacerItem* flipGap() const { return flipGap_; }
    FlagPicker::FlagState flagState() const;
    int starRating() const;
    ColorLabelPicker::ColorLabel colorLabel() const;
    // How often the size mode was applied (once at construction).
    int sizeModeApplications() const { return sizeModeApplications_; }

public slots:
    void setCurrent(bool current);
    void setSelected(bool selected);
    void updateControlVisibility();
    void updateModified();
    void onControlSizeModeChanged(ThumbnailControlState::ControlSizeMode controlSizeMode);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QVector<int>& roles = QVector<int>());

signals:
    void setFlag(FlagPicker::FlagState flagState);
    void setRating(int rating);
    void setColorLabel(ColorLabelPicker::ColorLabel colorLabel);
    void rotateLeft();
    void rotateRight();
    void flipHorizontal();
    void flipVertical();
    void convertToDng();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    void build();
    bool smallAnswer() const;
    void applySizeMode();
    void applyButtonPixmaps();
    void updateVirtualCopy();
    void updateConvertible();
    void reset();
    void readFlag();
    void readRating();
    void readColorLabel();
    int frameHeight() const;

    ThumbnailFrameHost* host_ = nullptr;
    QAbstractItemModel* model_ = nullptr;
    QMetaObject::Connection modelConnection_;
    QPersistentModelIndex index_;
    QSizeF cellSize_{-1, -1};
    QRectF imageRect_;
    bool smallControls_ = false;
    bool current_ = false;
    bool selected_ = false;
    bool hovered_ = false;
    bool convertible_ = false;
    bool fileOperationInProgress_ = false;
    int sizeModeApplications_ = 0;

    QColor textColor_;
    QColor activeTextColor_;
    QColor reverseTextColor_;
    QColor reverseActiveTextColor_;
    QBrush hoverBrush_;
    QBrush currentHoverBrush_;

    MetadataRotatorGraphicsWidget* metadata_ = nullptr;
    GraphicsSpacerItem* metadataFiller_ = nullptr;
    GraphicsSpacerItem* rotateGap_ = nullptr;
    GraphicsSpacerItem* flipGap_ = nullptr;
    ClickableGraphicsWidget* buttons_[4] = {};
    GraphicsSpacerItem* flagHolder_ = nullptr;
    FlagPickerGraphicsWidget* flagPicker_ = nullptr;
    GraphicsSpacerItem* ratingHolder_ = nullptr;
    QGraphicsWidget* ratingPicker_ = nullptr;
    GraphicsSpacerItem* colorLabelHolder_ = nullptr;
    ColorLabelPickerGraphicsWidget* colorLabelPicker_ = nullptr;
    ClickableGraphicsWidget* convertButton_ = nullptr;
    ClickableGraphicsWidget* modifiedBadge_ = nullptr;
    ClickableGraphicsWidget* virtualCopyBadge_ = nullptr;
    QGraphicsLinearLayout* mainLayout_ = nullptr;
};
