// The installer's privileged helper, the one program its polkit action lets
// pkexec run as root:
//
//     pkexec <prefix>/lib/lumivane/InstallerHelper TOOL ARGUMENT...
//
// It runs TOOL with the arguments when TOOL is one of the system tools an
// install or a removal needs, after writing the line
// "LumivaneHelperAuthorized" on its standard output, so that its caller
// knows the rights were granted. Any other tool is refused with exit code
// 64 and nothing on standard output.

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const char* const kTools[] = {
    "/usr/bin/mkdir", "/bin/mkdir", "/usr/bin/cp", "/bin/cp", "/usr/bin/rm", "/bin/rm",
    "/usr/bin/update-mime-database", "/usr/bin/update-desktop-database", "/usr/bin/apt-get",
};

bool allowed(const char* tool)
{
    for (const char* known : kTools)
        if (std::strcmp(tool, known) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || !allowed(argv[1])) {
        std::fprintf(stderr, "InstallerHelper: %s is not a tool this helper runs\n", argc < 2 ? "(none)" : argv[1]);
        return 64;
    }
    std::fputs("LumivaneHelperAuthorized\n", stdout);
    std::fflush(stdout);
    ::execv(argv[1], argv + 1);
    std::fprintf(stderr, "InstallerHelper: cannot run %s\n", argv[1]);
    return 65;
}
