/*
 * Gives every caller the same mutex, created thread-safely on first use.
 */
#include "EasyTransfer.h"

std::mutex& easyTransferCacheMutex()
{
    static std::mutex mutex;
    return mutex;
}
