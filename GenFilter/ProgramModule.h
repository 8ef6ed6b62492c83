#pragma once

#include "ProgramModuleEntry.h"

#include <string>

// The program module (lumivane-program.so), with everything a window, a
// batch or a server run needs: some ninety shared libraries, most of the
// start of a run that only answers its command line. It lies in
// <prefix>/lib/lumivane/modules beside <prefix>/bin, and in the build tree
// under lib/lumivane/modules beside GenFilter/.
class ProgramModule
{
public:
    // Loads the module and returns its entry; null when it cannot be loaded,
    // with the reason in error().
    ProgramModuleEntry load();
    const std::string& path() const { return m_path; }
    const std::string& error() const { return m_error; }

private:
    std::string m_path;
    std::string m_error;
};
