/*
 * Creates the one filter known by name here and readies it for use.
 */
#include "CreateFilter.h"

#include "Amplon.h"
#include "BFDebugUtil.h"

namespace amplon {

std::shared_ptr<Filter> CreateFilter(QString const& name)
{
    // The comparison is exact, case included: "amplon" gives null.
    if (name != QLatin1String("Amplon"))
    {
        BF_WriteToConsole("Amplon: no filter named \"" + name.toStdString() + "\"");
        return nullptr;
    }
    auto filter = std::make_shared<Amplon>();
    filter->factoryValue = 0;
    filter->registerParameters();
    return filter;
}

} // namespace amplon
