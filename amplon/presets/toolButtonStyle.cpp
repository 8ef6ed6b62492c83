/*
 * Paints a tool button as one picture at the place of its menu arrow, and leaves the drawing to
 * the base style when the option is not a tool button's or the picture did not load.
 */
#include "toolButtonStyle.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionToolButton>

namespace amplon {

toolButtonStyle* toolButtonStyle::shared()
{
    // The pointer turns null when the application deletes the style, so the next call makes a new
    // one instead of returning a dead object.
    static QPointer<toolButtonStyle> style;
    if (!style)
    {
        style = new toolButtonStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

void toolButtonStyle::drawComplexControl(ComplexControl control, QStyleOptionComplex const* option, QPainter* painter,
                                         QWidget const* widget) const
{
    auto const* button = qstyleoption_cast<QStyleOptionToolButton const*>(option);
    static QPixmap const picture(QStringLiteral(":/icons/manage_preset_mac.png"));
    // Without its picture the button keeps the style's own look.
    if (!button || picture.isNull())
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    QRect const arrow = subControlRect(CC_ToolButton, button, SC_ToolButtonMenu, widget);
    painter->save();
    // Only the top left corner of the arrow's rectangle counts: the picture keeps its own size.
    painter->drawPixmap(arrow.topLeft(), picture);
    painter->restore();
}

} // namespace amplon
