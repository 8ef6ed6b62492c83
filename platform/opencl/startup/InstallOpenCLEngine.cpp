// Compiled into every program that links the OpenCL devices: offers them to
// the compute engine before it is first asked for.
#include "GPEngine.h"
#include "OpenCLEngine.h"

#include <memory>

namespace {

const bool installed = [] {
    GPEngine::installSubEngine(GPEngine::OpenCLSlot, [] { return std::make_shared<OpenCLEngine>(); });
    return true;
}();

}  // namespace
