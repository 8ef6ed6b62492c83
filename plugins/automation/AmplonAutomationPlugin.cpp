/*
 * Hands the enlargement to the host's suspendHistory, which gets executeRun and the run as untyped
 * data.
 */
#include "AmplonAutomationPlugin.h"

#include "EnlargementRun.h"

namespace automation {

namespace {

int32_t executeRun(void* data)
{
    return static_cast<EnlargementRun*>(data)->execute();
}

} // namespace

int32_t AmplonAutomationPlugin::DoIt(LvActionsMessage* message)
{
    EnlargementRun run(*message);
    run.noteHistory();
    const int32_t result = message->procs->suspendHistory(message->host, "Amplon 3 Filter", &executeRun, &run);
    // Nonzero covers failures of suspendHistory as well as of the run.
    if (result != 0)
        run.giveDocumentBack();
    return result;
}

} // namespace automation
