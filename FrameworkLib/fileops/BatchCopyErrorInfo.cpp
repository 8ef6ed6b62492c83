/*
 * A function-local static does the registration once, however often this is called.
 */
#include "BatchCopyErrorInfo.h"

void BatchCopyErrorInfo::registerMetaType()
{
    static const int id = qRegisterMetaType<BatchCopyErrorInfo>("BatchCopyErrorInfo");
    Q_UNUSED(id);
}
