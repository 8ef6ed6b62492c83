#pragma once

#include <QProxyStyle>

namespace amplon {

// The manage button's look: only its menu picture, where the style puts
// the menu arrow; no frame, icon or arrow.
class toolButtonStyle : public QProxyStyle
{
public:
    void drawComplexControl(ComplexControl control, QStyleOptionComplex const* option, QPainter* painter,
                            QWidget const* widget = nullptr) const override;
};

} // namespace amplon
