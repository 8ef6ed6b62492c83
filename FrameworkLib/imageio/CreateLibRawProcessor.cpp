#include "CreateLibRawProcessor.h"

#include <libraw/libraw.h>

#include <mutex>

std::shared_ptr<LibRaw> createLibRawProcessor()
{
    static std::mutex constructionLock;
    std::lock_guard<std::mutex> lock(constructionLock);
    // The unique_ptr frees the processor should the shared pointer's own
    // allocation fail.
    std::unique_ptr<LibRaw> processor(new LibRaw(LIBRAW_OPTIONS_NONE));
    return std::shared_ptr<LibRaw>(std::move(processor));
}
