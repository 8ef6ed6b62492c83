#pragma once

#include "HistogramData.h"

#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <functional>

class BusyWidget;
class ClippingButton;
class HistogramParameterControl;
class QAction;

// The RGB histogram of the current image: a grid, the bins as bars with a
// soft shadow, the clipping thresholds, the band under the pointer and two
// clipping toggles. Dragging a band edits its tone through the parameter
// control; the widget clears itself a second after the image changed unless
// a new histogram comes first.
class HistogramWidget : public QWidget
{
    Q_OBJECT

public:
    explicit HistogramWidget(QWidget* parent = nullptr);
    ~HistogramWidget() override;

    void setHistogramData(const HistogramData& data);
    const HistogramData& histogramData() const { return data_; }
    bool hasData() const { return hasData_; }
    // 0 red, green and blue; 1 red; 2 green; 3 blue.
    void setChannel(int channel);
    int channel() const { return channel_; }
    void setThresholds(float black, float white);
    void setBusy(bool busy);
    void startClearTimer();
    bool isClearPending() const { return clearTimer_.isActive(); }
    // Asked on every move: the user's tool tip switch may change at any time.
    void setToolTipsCheck(std::function<bool()> enabled) { toolTipsEnabled_ = std::move(enabled); }

    HistogramParameterControl* parameterControl() const { return control_; }
    QAction* resetAction() const { return resetAction_; }
    bool isShadowClippingChecked() const;
    bool isHighlightClippingChecked() const;
    ClippingButton* shadowClippingButton() const { return shadowButton_; }
    ClippingButton* highlightClippingButton() const { return highlightButton_; }
    bool isHoverActive() const { return hover_; }
    const QImage& histogramImage() const { return image_; }

    // The count drawn at full height: the largest bin, or less where a few
    // spikes stand far above the rest, so that they are cut at the top.
    static qint64 displayMaximum(const HistogramData& data, int channel);
    // One column per bin, rows high, the channels' bars in their colours.
    static QImage renderHistogramImage(const HistogramData& data, int channel, int rows, double dpr);
    // The channels (red 0xFF0000, green 0x00FF00, blue 0x0000FF) with counts
    // at or below the black threshold, and at or above the white one.
    static QRgb shadowClippedColor(const HistogramData& data, float blackThreshold);
    static QRgb highlightClippedColor(const HistogramData& data, float whiteThreshold);

public slots:
    void setShadowClipping(bool checked);
    void setHighlightClipping(bool checked);

signals:
    void activeStatusChanged(QString activeStatus);
    void shadowClippingChanged(bool activated);
    void highlightClippingChanged(bool activated);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void onToolTipTimeout();
    void onClearTimeout();

private:
    void renderImage();
    void renderPixmap();
    void updateClippingColors();
    void setHoverActive(bool active);
    void updateButtonVisibility();
    double parentRatio() const;

    HistogramParameterControl* control_;
    ClippingButton* shadowButton_;
    ClippingButton* highlightButton_;
    BusyWidget* busy_;
    QAction* resetAction_;
    int channel_ = 0;
    bool hover_ = false;
    float blackThreshold_ = 0.5f;
    float whiteThreshold_ = 254.5f;
    bool dragging_ = false;
    QPointF pressScreen_;
    QPoint pressPosition_;
    bool hasData_ = false;
    HistogramData data_;
    QImage image_;
    QPixmap pixmap_;
    bool mouseInside_ = false;
    std::function<bool()> toolTipsEnabled_;
    QTimer toolTipTimer_;
    bool toolTipShown_ = false;
    QTimer clearTimer_;
    QColor actionColor_;
};
