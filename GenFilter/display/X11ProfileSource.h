#pragma once

#include "DisplayProfileSource.h"

// The profile an X11 colour manager publishes on the root window:
// _ICC_PROFILE for the first screen, _ICC_PROFILE_<n> for screen n. Only
// under the xcb platform.
class X11ProfileSource : public DisplayProfileSource
{
public:
    QByteArray profileFor(const QScreen* screen, int screenIndex) const override;
    QString name() const override { return QStringLiteral("X11 root window"); }
};
