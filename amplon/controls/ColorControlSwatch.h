#pragma once

#include <QWidget>

#include "ParameterColour.h"

namespace amplon {

// The colour a colour control shows, 32 x 24 pixels; a click opens the
// host's colour picker.
class ColorControlSwatch : public QWidget
{
    Q_OBJECT

public:
    explicit ColorControlSwatch(QWidget* parent = nullptr);

    void setColor(ParameterColour const& colour);
    ParameterColour color() const { return colour; }

signals:
    void ColorPicked(amplon::ParameterColour const& c);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool pressed = false;
    ParameterColour colour;
    bool pickerOpen = false;
};

} // namespace amplon
