#pragma once

#include <QProxyStyle>

// The application's adjustments to the base style: no focus rectangles,
// sliders jump straight to a click, and item views expand on release.
class ProxyStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    // One for every widget that takes it, owned by the application: a style
    // that a widget's own children destroy would be gone while the widget
    // still draws with it, and a widget never owns its style.
    static ProxyStyle* shared();

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};
