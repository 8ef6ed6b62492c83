#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

// A colour stop of the split toning bar: a 21 x 21 marker whose window
// shows its ink's colour, grey while disabled.
class Handles : public QWidget
{
    Q_OBJECT

public:
    explicit Handles(QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setColor(const QColor& color);
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    QPixmap image_;
    bool selected_ = false;
};
