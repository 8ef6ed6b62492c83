/*
 * Answers a single style hint with 0 and passes all other queries, arguments unchanged, to the
 * base style.
 */
#include "StandaloneProxyStyle.h"

int StandaloneProxyStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                    QStyleHintReturn* returnData) const
{
    if (hint == QStyle::SH_MenuBar_AltKeyNavigation)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
