/*
 * Passes four components to the host adapter and copies its answer into the caller's array only
 * after it reports success.
 */
#include "ConvertColorThroughHost.h"

#include <QDebug>

#include "GeneralFilter.h"
#include "HostColour.h"
#include "IHostAdapter.h"

namespace amplon {

bool convertColorThroughHost(int fromModel, const uint16_t* from, int toModel, uint16_t* to)
{
    GeneralFilter* general = GeneralFilter::instance();
    IHostAdapter* adapter = general ? general->hostAdapter : nullptr;
    if (!adapter)
    {
        qWarning().noquote() << QStringLiteral("A colour from model %1 to model %2 has no host to convert it")
                                    .arg(fromModel)
                                    .arg(toModel);
        return false;
    }
    HostColour in;
    HostColour out;
    for (int i = 0; i < 4; ++i)
    {
        // The casts keep the 16 bits and change only how they read: 40000 crosses as -25536 and
        // comes back as 40000. out starts from to, so a component the adapter does not write keeps
        // the caller's value.
        in.components[i] = int16_t(from[i]);
        out.components[i] = int16_t(to[i]);
    }
    // Equal models too go through the adapter.
    if (!adapter->convertColor(fromModel, in, toModel, out))
        return false;
    for (int i = 0; i < 4; ++i)
        to[i] = uint16_t(out.components[i]);
    return true;
}

} // namespace amplon
