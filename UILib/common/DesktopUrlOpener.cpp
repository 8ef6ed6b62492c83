/*
 * Registers one object as handler for four URL schemes and logs each address that fails to open.
 */
#include "DesktopUrlOpener.h"

#include "LogToConsole.h"
#include "PlatformHelpers.h"

#include <QCoreApplication>
#include <QDesktopServices>

void DesktopUrlOpener::install()
{
    auto* opener = new DesktopUrlOpener(QCoreApplication::instance());
    // The slot is called by its name, so renaming open would break this without a compile error.
    for (const char* scheme : { "http", "https", "file", "mailto" })
        QDesktopServices::setUrlHandler(QLatin1String(scheme), opener, "open");
}

void DesktopUrlOpener::open(const QUrl& url)
{
    if (!openUrlInDesktop(url))
        LogToConsole(QStringLiteral("[Warning] - DesktopUrlOpener: %1 could not be opened (xdg-open missing or not "
                                    "started)")
                         .arg(url.toString()));
}
