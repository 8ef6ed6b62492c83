/*
 * Takes the home folder from the environment and asks the user database only when HOME is unset or
 * empty.
 */
#include "UserHome.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

std::string UserHomeFolder()
{
    char const* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return home;

    // sysconf gives -1 when the system states no limit.
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (bufferSize <= 0)
        bufferSize = 16384;
    std::vector<char> buffer(static_cast<size_t>(bufferSize));
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives 0 with a null result, so both are tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] != '\0')
        return found->pw_dir;
    return std::string();
}
