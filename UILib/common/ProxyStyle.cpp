/*
 * Answers two style hints itself and leaves out one primitive; everything else goes to the base
 * style.
 */
#include "ProxyStyle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

ProxyStyle* ProxyStyle::shared()
{
    // The pointer turns null when the application destroys the style, so a later call makes a new
    // one instead of returning a dead object.
    static QPointer<ProxyStyle> style;
    if (!style) {
        style = new ProxyStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

int ProxyStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_Slider_AbsoluteSetButtons:
        return Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;
    case SH_ListViewExpand_SelectMouseType:
        // This hint is answered with an event type, hence a QEvent value.
        return QEvent::MouseButtonRelease;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void ProxyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    if (element == PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
