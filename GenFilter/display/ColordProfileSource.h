#pragma once

#include "DisplayProfileSource.h"

// The colour daemon's profile of a screen, asked over the system bus: the
// device whose "XRANDR_name" is the screen's name, its first profile, that
// profile's file. Nothing when the daemon or the bus is absent.
class ColordProfileSource : public DisplayProfileSource
{
public:
    // Profiles larger than this are not display profiles.
    static constexpr qint64 MaximumProfileBytes = 16 * 1024 * 1024;
    // Each bus call gives up after this.
    static constexpr int CallTimeoutMs = 250;

    QByteArray profileFor(const QScreen* screen, int screenIndex) const override;
    QString name() const override { return QStringLiteral("colord"); }
};
