#include "ToolBarStyle.h"

#include <QApplication>

#include <algorithm>

namespace amplon {

// A proxy of the application's style by name: the tool bar owns its own
// copy, so the application's style is never taken over by it.
ToolBarStyle::ToolBarStyle() : QProxyStyle(QApplication::style() ? QApplication::style()->objectName() : QString())
{
}

QSize ToolBarStyle::sizeFromContents(ContentsType type, QStyleOption const* option, QSize const& size,
                                     QWidget const* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    // Combo boxes keep their width: 15 px less cuts the split modes'
    // icons under this desktop's arrow.
    if (type == CT_ToolButton)
        result.rwidth() = std::max(size.width(), result.width() - 6);
    return result;
}

} // namespace amplon
