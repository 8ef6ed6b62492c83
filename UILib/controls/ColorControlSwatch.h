#pragma once

#include "BFColor.h"

#include <QWidget>

#include <functional>

// The colour field of a colour control: shows the colour and, clicked,
// offers the colour dialog.
class ColorControlSwatch : public QWidget
{
    Q_OBJECT

public:
    explicit ColorControlSwatch(QWidget* parent = nullptr);

    const BFColor& color() const { return color_; }
    void setColor(const BFColor& colour);
    void pickColor();
    // The dialog that chooses (initial colour in, false when cancelled); a
    // test gives its own.
    using Chooser = std::function<bool(QWidget*, QColor&)>;
    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }

signals:
    void ColorPicked(BFColor c);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool pressed_ = false;
    BFColor color_;
    bool dialogOpen_ = false;
    Chooser chooser_;
};
