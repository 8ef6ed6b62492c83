/*
 * Fills a buffer from offset 0 with repeated pread calls, which leave the descriptor's own
 * position unmoved.
 */
#include "WholeFileRead.h"

#include <cerrno>

#include <sys/types.h>
#include <unistd.h>

bool WholeFileRead::into(int fd, unsigned char* to, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, to + done, size - done, off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file, reached too early.
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    return true;
}
