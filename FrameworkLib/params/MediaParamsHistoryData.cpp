#include "MediaParamsHistoryData.h"

MediaParamsHistoryData::MediaParamsHistoryData(const MediaParamsHistoryData &other)
    : QSharedData(other)
{
    // The source may be expanding on another thread through a shared handle.
    std::lock_guard<std::mutex> lock(other.expansionMutex);
    params = other.params;
    description = other.description;
    entries = other.entries;
}
