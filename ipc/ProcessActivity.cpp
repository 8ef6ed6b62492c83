/*
 * Keeps one process-wide flag that begin sets and end clears.
 */
#include "ProcessActivity.h"

namespace
{
bool activityOpen = false;
}

void BeginActivity()
{
    activityOpen = true;
}

void EndActivity()
{
    // One end closes however many begins came before.
    activityOpen = false;
}

bool ActivityActive()
{
    return activityOpen;
}
