#pragma once

#include "ControlPanel.h"
#include "HistogramData.h"

#include <QModelIndex>
#include <QPointer>
#include <QRgb>
#include <QTimer>
#include <QVector>

class DisplayModeCoordinator;
class DoubleSliderControl;
class EditWindowServices;
class HistogramParameterControl;
class HistogramRenderer;
class HistogramWidget;
class MediaItemsModel;
class PicklistWidget;
class QAction;
class QLabel;
class QMenu;
class QToolButton;

// The side panel "Histogram": the current image's histogram, asked for
// again whenever the image or its rendering changes (coalesced, one request
// in flight), the colour under the pointer in the preview, the channels
// drawn, the clipping thresholds and the preview's clipping overlays. It
// follows the model only while it is expanded.
class HistogramPanel : public ControlPanel
{
    Q_OBJECT

public:
    // window: null for the installed editing window.
    HistogramPanel(EditWindowServices* window, HistogramRenderer* renderer, QWidget* parent = nullptr,
                   const QString& identifier = QStringLiteral("Histogram"),
                   const QString& displayName = tr("Histogram"));
    // The window's form: the preview's overlays go through the coordinator,
    // which reports them back to the clipping buttons.
    HistogramPanel(const QString& identifier, const QString& displayName, EditWindowServices* window,
                   HistogramRenderer* renderer, DisplayModeCoordinator* coordinator, QWidget* parent);
    ~HistogramPanel() override;

    void setModel(MediaItemsModel* model);
    // The preview's sampling actions, as a submenu "RGB Sample Size".
    void addSampleSizeActions(const QList<QAction*>& actions);
    HistogramParameterControl* parameterControl() const;
    HistogramWidget* histogramWidget() const { return histogram_; }
    PicklistWidget* channelPicklist() const { return channels_; }
    QMenu* clippingMenu() const { return menu_; }
    DoubleSliderControl* blackThresholdSlider() const { return blackSlider_; }
    DoubleSliderControl* whiteThresholdSlider() const { return whiteSlider_; }
    bool isConnected() const { return connected_; }
    int pendingRenderId() const { return pendingId_; }
    bool isReloadPending() const { return reloadPending_; }
    // For tests: the coalescing and the thumbnail recheck intervals.
    void setTimerIntervals(int reloadMs, int thumbnailCheckMs);

    void refreshState() override;

public slots:
    void activeChanged(bool active);
    void colorHovered(QRgb color);
    void colorHoverLeft();
    // The preview's overlays changed from elsewhere (F7, F8).
    void setShadowClipping(bool shown);
    void setHighlightClipping(bool shown);
    // The window's thresholds changed.
    void onThresholdChanged();

private slots:
    void onExpandedChanged(bool expanded);
    void onAnimationFinished();
    void onShowOriginalChanged(bool showOriginal);
    void onBlackClippingThresholdTriggered();
    void onWhiteClippingThresholdTriggered();
    void onBlackClippingThresholdValueChanged(int key, QVariant value);
    void onWhiteClippingThresholdValueChanged(int key, QVariant value);
    void onThresholdAdjustmentFinished();
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QVector<int>& roles = QVector<int>());
    void onModelAboutToBeReset();
    void loadHistogramCurrent();
    void onHistogramRendered(int renderId, HistogramData histogramData);
    void checkFromThumbnail();

private:
    EditWindowServices* services() const;
    QWidget* makeThresholdWidget(DoubleSliderControl*& slider, const QString& toolTip, double minimum,
                                 double maximum, double fallback);
    void showThresholdPopover(QWidget* content, DoubleSliderControl* slider, float value);
    void connectToModel();
    void disconnectFromModel();
    void applyOverlayWishes();
    void showClipOverlays(bool black, bool white);
    void dropPendingRequest();
    void setStatusVisible(bool visible);
    void requestHistogramFor(const QModelIndex& index, bool allowThumbnail);
    QModelIndex currentIndex() const;
    void loadSettings();
    void saveSettings() const;

    EditWindowServices* window_;
    QPointer<HistogramRenderer> renderer_;
    QPointer<DisplayModeCoordinator> coordinator_;
    QWidget* content_;
    QWidget* controlBar_;
    QAction* blackAction_;
    QAction* whiteAction_;
    QWidget* blackWidget_;
    DoubleSliderControl* blackSlider_ = nullptr;
    QWidget* whiteWidget_;
    DoubleSliderControl* whiteSlider_ = nullptr;
    HistogramWidget* histogram_;
    QMenu* menu_;
    QLabel* status_;
    QLabel* red_;
    QLabel* green_;
    QLabel* blue_;
    QToolButton* reset_;
    PicklistWidget* channels_;
    bool connected_ = false;
    int pendingId_ = -1;
    QPointer<MediaItemsModel> model_;
    bool reloadPending_ = false;
    QTimer reloadTimer_;
    bool wantsOverlayBlack_ = false;
    bool wantsOverlayWhite_ = false;
    QTimer thumbnailTimer_;
    bool active_ = false;
    QList<QMetaObject::Connection> modelConnections_;
};
