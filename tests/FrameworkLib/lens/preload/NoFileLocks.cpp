// Preloaded into a program under test: every flock fails with ENOLCK, as on
// an NFS volume whose lock service does not answer.
#include <sys/file.h>

#include <cerrno>

extern "C" int flock(int, int)
{
    errno = ENOLCK;
    return -1;
}
