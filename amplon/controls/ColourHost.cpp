/*
 * Supplies the colours and the picker through one replaceable object, with a default made on first
 * use.
 */
#include "ColourHost.h"

#include <QApplication>
#include <QColorDialog>

namespace amplon {

namespace {

std::shared_ptr<ColourHost>& Installed()
{
    static std::shared_ptr<ColourHost> host = std::make_shared<ColourHost>();
    return host;
}

} // namespace

bool ColourHost::pick(ParameterColour& colour)
{
    QColor const chosen = QColorDialog::getColor(colour.toQColor(), QApplication::activeWindow());
    // A cancelled dialog returns an invalid colour; the caller's colour then stays as it was.
    if (!chosen.isValid())
        return false;
    colour = ParameterColour(chosen);
    return true;
}

ParameterColour ColourHost::foreground()
{
    return ParameterColour(QColor(Qt::black));
}

ParameterColour ColourHost::background()
{
    return ParameterColour(QColor(Qt::white));
}

ColourHost& ColourHost::current()
{
    return *Installed();
}

void ColourHost::install(std::shared_ptr<ColourHost> host)
{
    // Null brings back the default, so current() can always dereference. References taken from
    // current() should not be kept across this call, which may destroy the old host.
    Installed() = host ? std::move(host) : std::make_shared<ColourHost>();
}

} // namespace amplon
