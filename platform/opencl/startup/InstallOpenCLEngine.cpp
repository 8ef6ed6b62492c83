// Compiled into every program that links the OpenCL devices: offers them to
// the compute engine before it is first asked for.
#include "ChildProcess.h"
#include "GPEngine.h"
#include "OpenCLEngine.h"

#include <cstdlib>
#include <memory>

namespace {

const bool installed = [] {
    // The OpenCL runtime sets this when it first looks at the processor, on
    // whichever thread first asks for a device. Adding a variable to the
    // environment then moves it under every thread reading it (a thread
    // starting, say) and crashes them; here, before main, nothing else
    // runs, and the runtime's own setting later only replaces the value.
    // It is the runtime's alone: no program this one starts sees it (one
    // the user gave the program stays theirs and passes on).
    if (!std::getenv("HWLOC_PLUGINS_PATH")) {
        setenv("HWLOC_PLUGINS_PATH", "/dev/null", 0);
        ChildProcess::keepFromChildren(QStringLiteral("HWLOC_PLUGINS_PATH"));
    }
    GPEngine::installSubEngine(GPEngine::OpenCLSlot, [] { return std::make_shared<OpenCLEngine>(); });
    return true;
}();

}  // namespace
