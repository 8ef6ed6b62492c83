#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

class QTimer;

// The round magnifier that follows the pointer while the eyedropper is on:
// the 11 x 11 pixels around the hot spot, 13 times enlarged, a crosshair on
// the centre pixel, a checkerboard behind transparent pixels, and a turning
// activity symbol on a grey disc while the picture is still being rendered.
class PixelPicker : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSampleSize = 11;
    static constexpr int kZoom = 13;
    static constexpr int kSize = kSampleSize * kZoom;  // 143

    explicit PixelPicker(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return m_sample; }
    // Pixels 3..7 of the sample in both directions, the part readings weigh.
    QImage centreSample() const;
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    bool isAnimating() const;
    double activityAngle() const { return m_angle; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void stepBusyAnimation();

private:
    void renderMagnified();
    void applyMask();

    QPixmap m_checkerboard;
    QImage m_sample;
    QPixmap m_magnified;
    QPixmap m_busyDisc;
    QPixmap m_activity;
    QTimer* m_busyTimer = nullptr;
    double m_angle = 0;
    bool m_busy = false;
};
