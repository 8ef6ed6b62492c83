#include "HelpPageAddresses.h"

#include "LogToConsole.h"

#include <utility>

namespace {

HelpPageAddresses::Sources& sources()
{
    static HelpPageAddresses::Sources held;
    return held;
}

QString addressFrom(const std::function<QString()>& source, const char* page)
{
    if (source)
        return source();
    LogToConsole(QStringLiteral("HelpPageAddresses: no address of the help page %1").arg(QLatin1String(page)));
    return QString();
}

} // namespace

void HelpPageAddresses::setSources(Sources given)
{
    sources() = std::move(given);
}

QString HelpPageAddresses::captureTimeFormats()
{
    return addressFrom(sources().captureTimeFormats, "captureTimeFormats");
}

QString HelpPageAddresses::selecting()
{
    return addressFrom(sources().selecting, "selecting");
}
