#pragma once

#include <QProxyStyle>

namespace amplon {

// Keeps the filter window's tool bar compact: tool buttons 6 px narrower
// than the base style makes them.
class ToolBarStyle : public QProxyStyle
{
    Q_OBJECT

public:
    ToolBarStyle();

    QSize sizeFromContents(ContentsType type, QStyleOption const* option, QSize const& size,
                           QWidget const* widget) const override;
};

} // namespace amplon
