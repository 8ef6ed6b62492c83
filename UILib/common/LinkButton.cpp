/*
 * A click reads the address at that moment, so the property may be set or changed at any time
 * after construction.
 */
#include "LinkButton.h"

#include <QDesktopServices>
#include <QVariant>
#include <QUrl>

LinkButton::LinkButton(QWidget* parent) : QToolButton(parent)
{
    setProperty("Link", true);
    connect(this, &QToolButton::clicked, this, &LinkButton::openLink);
}

void LinkButton::openLink()
{
    const QString address = property("URL").toString();
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}
