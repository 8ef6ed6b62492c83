#pragma once

#include <QProxyStyle>

namespace amplon {

// The manage button's look: only its menu picture, where the style puts
// the menu arrow; no frame, icon or arrow.
class toolButtonStyle : public QProxyStyle
{
public:
    // One for every manage button, owned by the application: a widget never
    // owns its style, and one its own children destroyed would be gone while
    // the widget still draws with it.
    static toolButtonStyle* shared();

    void drawComplexControl(ComplexControl control, QStyleOptionComplex const* option, QPainter* painter,
                            QWidget const* widget = nullptr) const override;
};

} // namespace amplon
