/*
 * Ties a host adapter to a filter and publishes the pair process-wide, so that code holding no
 * pointer to it can still reach it. The factory function makes the filter first and constructs the
 * object only when it got one; the getters then answer from that filter.
 */
#include "GeneralFilter.h"

#include <QCoreApplication>
#include <QDebug>

#include <atomic>
#include <exception>

#include "CreateFilter.h"

namespace amplon {

namespace {

std::atomic<GeneralFilter*> registered{nullptr};

} // namespace

GeneralFilter::GeneralFilter(IHostAdapter* hostAdapter, std::shared_ptr<Filter> currentFilter)
    : adapter(hostAdapter), filter(std::move(currentFilter))
{
    filter->DefaultParameters(parameters);
    // Published last, once the parameters hold the filter's defaults.
    registered.store(this);
}

GeneralFilter::~GeneralFilter()
{
    GeneralFilter* self = this;
    // Clears the slot only if it still holds this object: when a second one was made later,
    // destroying the first leaves the second registered.
    registered.compare_exchange_strong(self, nullptr);
}

GeneralFilter* GeneralFilter::instance()
{
    return registered.load();
}

QString GeneralFilter::filterName() const
{
    return filter->factoryValue != 0 ? QCoreApplication::translate("QObject", "Unknown")
                                     : QCoreApplication::translate("GeneralFilter", "Amplon");
}

QString GeneralFilter::filterTitle() const
{
    return filter->ProductName();
}

int GeneralFilter::outputMode() const
{
    return filter->OutputMode();
}

QString GeneralFilter::settingsDescription() const
{
    return filter->SettingTitle(parameters);
}

GeneralFilter* createGeneralFilter(IHostAdapter* adapter, int)
{
    try
    {
        std::shared_ptr<Filter> filter = CreateFilter();
        if (!filter)
            return nullptr;
        return new GeneralFilter(adapter, std::move(filter));
    }
    catch (std::exception const& e)
    {
        qWarning().noquote() << "The general filter could not be made:" << e.what();
        return nullptr;
    }
}

} // namespace amplon
