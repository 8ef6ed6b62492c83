#include "ApplicationFilterHost.h"

#include "BaseGraphicsApplication.h"
#include "IHostAdapter.h"

int ApplicationFilterHost::launchMode() const
{
    BaseGraphicsApplication* application = BaseGraphicsApplication::app();
    IHostAdapter* adapter = application ? application->hostAdapter() : nullptr;
    return adapter ? adapter->launchMode() : Standalone;
}

std::shared_ptr<const MediaParams> ApplicationFilterHost::mainWindowParameters() const
{
    return nullptr;
}
