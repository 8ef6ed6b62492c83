#pragma once

#include <QProxyStyle>

// The application style of the main program: the base style, except that the
// Alt key does not move the keyboard focus into the menu bar (Alt is a
// modifier of the editing tools).
class StandaloneProxyStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
