#include "ProgramModule.h"

#include <cstdlib>

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace {

std::string programFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return {};
    const std::string program(path, static_cast<size_t>(length));
    return program.substr(0, program.rfind('/'));
}

// libgomp reads its wait policy once, as it is loaded with the module. Idle
// workers left to its default spin between the renders' parallel loops and
// take the working threads' share of a loaded machine, so they sleep unless
// the user chose otherwise; what the run starts sees the user's environment.
void* openWithSleepingOpenMpWorkers(const std::string& path)
{
    const bool policyAdded = !std::getenv("OMP_WAIT_POLICY") && ::setenv("OMP_WAIT_POLICY", "passive", 0) == 0;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (policyAdded)
        ::unsetenv("OMP_WAIT_POLICY");
    return handle;
}

} // namespace

ProgramModuleEntry ProgramModule::load()
{
    const std::string folder = programFolder();
    if (folder.empty()) {
        m_error = "the program's own path cannot be read from /proc/self/exe";
        return nullptr;
    }
    m_path = folder + "/../lib/lumivane/modules/" LV_PROGRAM_MODULE_FILE;
    // Never unloaded: the run's libraries keep threads and statics to the end.
    void* handle = openWithSleepingOpenMpWorkers(m_path);
    if (!handle) {
        const char* why = ::dlerror();
        m_error = why ? why : "no reason given";
        return nullptr;
    }
    const auto entry = reinterpret_cast<ProgramModuleEntry>(::dlsym(handle, LV_PROGRAM_MODULE_ENTRY));
    if (!entry)
        m_error = "it has no entry point " LV_PROGRAM_MODULE_ENTRY;
    return entry;
}
