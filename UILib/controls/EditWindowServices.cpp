#include "EditWindowServices.h"

#include "InstalledAccessor.h"

namespace {

InstalledAccessor<EditWindowServices*>& accessor()
{
    static InstalledAccessor<EditWindowServices*> installed;
    return installed;
}

} // namespace

EditWindowServices* EditWindowServices::installed()
{
    return accessor().get();
}

void EditWindowServices::install(std::function<EditWindowServices*()> function)
{
    accessor().install(std::move(function));
}
