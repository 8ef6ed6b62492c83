// Workspace state texts (kept in the application's settings, which anyone
// may edit): read, written and read again.
#include "FuzzSupport.h"
#include "WorkspaceState.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WorkspaceState state;
    state.fromString(QString::fromUtf8(FuzzSupport::bytesOf(data, size)));
    WorkspaceState again;
    again.fromString(state.toString());
    return 0;
}
