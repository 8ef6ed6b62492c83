/*
 * Passes one colour at a time to a converter hook held in a process-wide atomic, and writes a
 * console line when no hook is set or the hook reports failure.
 */
#include "BFColorConverter.h"

#include "BFDebugUtil.h"

#include <atomic>
#include <cstring>
#include <string>

namespace {

std::atomic<BFColorConverter::Hook> hook{nullptr};

std::string Pair(int fromModel, int toModel)
{
    return "model " + std::to_string(fromModel) + " to model " + std::to_string(toModel);
}

} // namespace

void BFColorConverter::install(Hook h)
{
    hook.store(h);
}

BFColorConverter::Hook BFColorConverter::installed()
{
    return hook.load();
}

bool BFColorConverter::convert(int fromModel, const uint16_t from[4], int toModel, uint16_t to[4])
{
    // Loaded once, so an install on another thread cannot null the pointer between the test and
    // the call.
    Hook const h = hook.load();
    if (!h)
    {
        BF_WriteToConsole("No colour converter is installed: a colour from " + Pair(fromModel, toModel) +
                          " was not converted");
        return false;
    }
    // Written only on success, whatever the hook leaves in its scratch.
    uint16_t out[4];
    // Seeded from the caller's array, so the scratch holds its values wherever the hook writes
    // nothing.
    std::memcpy(out, to, sizeof out);
    if (!h(fromModel, from, toModel, out))
    {
        BF_WriteToConsole("The colour converter failed on a colour from " + Pair(fromModel, toModel));
        return false;
    }
    std::memcpy(to, out, sizeof out);
    return true;
}
