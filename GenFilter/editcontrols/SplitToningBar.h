#pragma once

#include <QImage>
#include <QWidget>

// The split toning preview: a black to white ramp toned by the two inks,
// drawn in the area 10 pixels in from the sides, below the ink stops.
class SplitToningBar : public QWidget
{
    Q_OBJECT

public:
    explicit SplitToningBar(QWidget* parent = nullptr);

    // The area the gradient fills; its width is the bar's less 20.
    QRect gradientArea() const;
    const QImage& gradient() const { return gradient_; }
    void setGradient(const QImage& gradient);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage gradient_;
};
