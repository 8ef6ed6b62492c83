#pragma once

#include "MediaParams.h"
#include "MediaParamsHistoryEntries.h"

#include <QSharedData>
#include <QString>

#include <mutex>

// The shared state behind MediaParamsHistory handles.
class MediaParamsHistoryData : public QSharedData
{
public:
    MediaParamsHistoryData() = default;
    MediaParamsHistoryData(const MediaParamsHistoryData &other);
    MediaParamsHistoryData &operator=(const MediaParamsHistoryData &) = delete;

    MediaParams params;                // the current edit
    QString description;               // its description
    MediaParamsHistoryEntries entries; // the committed steps

    // Expansion of the stored steps happens on first read, also through
    // read-only handles that other threads may hold copies of; this guards it.
    mutable std::mutex expansionMutex;
};
