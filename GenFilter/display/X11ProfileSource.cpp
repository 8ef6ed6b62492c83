/*
 * Copies the ICC bytes that DisplayIccProfile reads for a screen number into a QByteArray, or
 * returns none for a negative number or another platform.
 */
#include "X11ProfileSource.h"

#include "DisplayIccProfile.h"

#include <QGuiApplication>

QByteArray X11ProfileSource::profileFor(const QScreen*, int screenIndex) const
{
    if (screenIndex < 0 || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    const std::vector<unsigned char> bytes = DisplayIccProfile::read(screenIndex);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}
