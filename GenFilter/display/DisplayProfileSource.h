#pragma once

#include <QByteArray>
#include <QString>

class QScreen;

// One place a screen's ICC profile may be published (the colour daemon, the
// X server's root window). Empty when this source has none for the screen.
class DisplayProfileSource
{
public:
    virtual ~DisplayProfileSource() = default;
    virtual QByteArray profileFor(const QScreen* screen, int screenIndex) const = 0;
    virtual QString name() const = 0;
};
