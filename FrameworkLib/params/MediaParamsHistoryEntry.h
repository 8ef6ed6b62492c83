#pragma once

#include "MediaParams.h"

#include <QString>

// One committed step of an edit history.
struct MediaParamsHistoryEntry
{
    MediaParams params;
    QString description;
};
