#pragma once

#include <QColor>
#include <QWidget>

// A colour swatch (48 x 16) that opens the colour dialog on a click. While
// the dialog is open each colour pointed at is reported; closing it reports
// the chosen colour, or the one from before on cancel.
class ColorBar : public QWidget
{
    Q_OBJECT

public:
    explicit ColorBar(QWidget* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    bool isDialogOpen() const { return dialogOpen_; }

signals:
    void colorChanged(const QColor& c, bool Accepted);

public slots:
    void currentColorChanged(const QColor& _color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool pressed_ = false;
    QColor color_;
    bool dialogOpen_ = false;
};
