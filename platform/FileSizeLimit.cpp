#include "FileSizeLimit.h"

#include <csignal>

namespace {

void onFileSizeLimit(int)
{
}

} // namespace

void FileSizeLimit::failWritesPastIt()
{
    struct sigaction action = {};
    action.sa_handler = onFileSizeLimit;
    sigemptyset(&action.sa_mask);
    // The write past the limit returns EFBIG; other calls go on as they were.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &action, nullptr);
}
