#pragma once

#include <QBrush>
#include <QColor>
#include <QLinearGradient>
#include <QWidget>

class TrapazoidPoints;

// The inner bound of a curve (2 pi for hue, 0.7 for saturation, 1 for
// lightness) is the full length of each gradient below.

// A colour (or a fill brush) in a highlight frame, with an optional centred
// caption, that reports a plain left click.
class ClickableColorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ClickableColorWidget(QWidget* parent = nullptr);
    ClickableColorWidget(const QColor& color, QWidget* parent);

    QSize sizeHint() const override { return QSize(24, 24); }

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QBrush brush() const { return brush_; }
    void setBrush(const QBrush& brush);
    int margin() const { return margin_; }
    void setMargin(int margin);
    QString text() const { return text_; }
    void setText(const QString& text);
    bool isHovered() const { return hovered_; }

    // Fills for the inner range of a curve, left to right across whatever
    // they fill: the wheel's hues, the "Action" hue from the low to the high
    // saturation, and the greys of the two lightness levels.
    static QLinearGradient hueRangeGradient(const TrapazoidPoints& points, bool reversed);
    static QLinearGradient saturationRangeGradient(const TrapazoidPoints& points, bool reversed);
    static QLinearGradient luminanceRangeGradient(const TrapazoidPoints& points, bool reversed);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    bool selected_ = false;
    QBrush brush_;
    int margin_ = 4;
    QString text_;
    bool hovered_ = false;
};
