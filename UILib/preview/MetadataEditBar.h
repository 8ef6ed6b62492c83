#pragma once

#include "ColorLabelPicker.h"
#include "FlagPicker.h"

#include <QItemSelection>
#include <QMediaPlayer>
#include <QPointer>
#include <QWidget>

#include <functional>

class BeforeAfterWidget;
class ColorLabelPicker;
class CustomSlider;
class FlagPicker;
class PicklistWidget;
class PreferencesManager;
class QMenu;
class QCheckBox;
class QHBoxLayout;
class StarRatingWidget;
class ThumbnailControlState;
class ThumbnailGroupView;
class MediaItemsSelectionModel;
class MetadataRotatorWidget;
class MainWidget;
class QFrame;
class QItemSelectionModel;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;
class VideoDialog;
class VideoPlayer;

// The bar above the central views. This form carries its modes (0 the
// browser, 1 the preview's controls, 2 the editing controls) and the video
// transport shown in the preview mode while the current item is a video:
// play/pause, a position slider, the elapsed time, volume and a status icon.
class MetadataEditBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBarHeight = 40;

    explicit MetadataEditBar(QWidget* parent = nullptr);
    ~MetadataEditBar() override;

    void initialize(VideoPlayer* player, QItemSelectionModel* selection);
    // The preview the before/after strip of the preview mode drives; its
    // split button shows only in the Single layout.
    void setMainWidget(MainWidget* mainWidget);
    BeforeAfterWidget* beforeAfterWidget() const { return beforeAfter_; }
    int mode() const { return mode_; }
    void setMode(int mode);
    bool isVideoControlsVisible() const;
    void clickPlayButton();
    // "m:ss" of a position, to the nearest second.
    static QString timeText(qint64 milliseconds);
    VideoDialog* videoWindow() const;

    // The grid whose column count the column controls set and follow (a
    // grid only; the filmstrip is refused).
    void setGridView(ThumbnailGroupView* view);
    // The selection the tagging controls show and tag, and the edit bar's
    // control choices that show them; each only with a selection.
    void initializeTagging(QItemSelectionModel* selection, ThumbnailControlState* editBarState);
    // Triggering an action clicks the column button; the button takes its tool tip.
    void setColumnActions(QAction* increase, QAction* decrease);
    FlagPicker* flagPicker() const { return flagPicker_; }
    StarRatingWidget* starWidget() const { return starWidget_; }
    ColorLabelPicker* colorLabelPicker() const { return colorLabelPicker_; }
    CustomSlider* columnSlider() const { return columnSlider_; }
    PicklistWidget* layoutPicklist() const { return layoutPicklist_; }
    // The current image's field the bar shows (a media-item role, 258 the
    // file name), kept as "metadataValue".
    MetadataRotatorWidget* metadataField() const { return metadata_; }
    int metadataValue() const { return metadataValue_; }
    // The preferences "Customize Workspaces..." opens at "Workspaces"; the
    // bar's right click offers it while the preferences have "Controls".
    void setPreferencesManager(PreferencesManager* preferences);
    QAction* customizeAction() const { return customizeAction_; }
    // Sees the bar's menu in place of showing it (tests).
    void setMenuInspector(std::function<void(QMenu*)> inspector) { menuInspector_ = std::move(inspector); }

signals:
    void rotateSelectedLeft();
    void rotateSelectedRight();
    void flipSelectedHorizontal();
    void flipSelectedVertical();

public slots:
    void onDurationChanged(qint64 duration);
    void onPositionChanged(qint64 position);
    void onMediaStatusChanged(QMediaPlayer::MediaStatus mediaStatus);
    void onPlayButtonClicked();
    void onVolumeClicked();
    void updateControlState();

private slots:
    void onModelReset();
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void onFlagPickerClicked(FlagPicker::FlagState flagState);
    void onStarRatingClicked(int rating);
    void onColorLabelPickerClicked(ColorLabelPicker::ColorLabel colorLabel);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The rows of the bar in their order, around the video transport and
    // the before/after strip the constructor made.
    void assembleRow(QHBoxLayout* row);
    void updateBarControls();
    void applyTag(const std::function<bool(MediaItemsSelectionModel*)>& tag);
    void updateVisibleControls();
    bool openInExternalEditor();
    void showVideoWindow();
    void hideVideoWindow();
    void updateVolumeIcon();

    int mode_ = 0;
    QPointer<VideoPlayer> player_;
    QPointer<QItemSelectionModel> selection_;
    QPointer<VideoDialog> videoWindow_;
    bool volumeOpen_ = false;
    QWidget* videoHolder_ = nullptr;
    BeforeAfterWidget* beforeAfter_ = nullptr;
    QToolButton* playButton_ = nullptr;
    QSlider* playerSlider_ = nullptr;
    QLineEdit* timeEdit_ = nullptr;
    QToolButton* volumeButton_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QPointer<ThumbnailGroupView> grid_;
    QPointer<MainWidget> preview_;
    QPointer<ThumbnailControlState> editBarState_;
    QToolButton* increaseColumnsButton_ = nullptr;
    CustomSlider* columnSlider_ = nullptr;
    QToolButton* decreaseColumnsButton_ = nullptr;
    QWidget* combinedSpacer_ = nullptr;
    QWidget* beforeAfterSpacer_ = nullptr;
    QLabel* layoutLabel_ = nullptr;
    PicklistWidget* layoutPicklist_ = nullptr;
    QWidget* linkViewsHolder_ = nullptr;
    QCheckBox* linkViewsCheckBox_ = nullptr;
    QWidget* linkViewsSpacer_ = nullptr;
    MetadataRotatorWidget* metadata_ = nullptr;
    int metadataValue_ = 258;
    FlagPicker* flagPicker_ = nullptr;
    QWidget* flagSpacer_ = nullptr;
    StarRatingWidget* starWidget_ = nullptr;
    QWidget* starSpacer_ = nullptr;
    ColorLabelPicker* colorLabelPicker_ = nullptr;
    QWidget* colorLabelSpacer_ = nullptr;
    QList<QToolButton*> turnButtons_;
    QTimer* stateTimer_ = nullptr;
    QTimer* refreshTimer_ = nullptr;
    QPointer<PreferencesManager> preferences_;
    QAction* customizeAction_ = nullptr;
    std::function<void(QMenu*)> menuInspector_;
};
