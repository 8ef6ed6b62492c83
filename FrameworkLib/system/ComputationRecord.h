#pragma once

#include <QString>

#include <functional>

class BackgroundComputation;
class QThreadPool;

// What the background computation manager keeps of one pending computation.
struct ComputationRecord {
    QString name;
    QThreadPool* pool = nullptr;
    std::function<void(int)> finishedFunction;
    // Owned; deleted by the manager.
    BackgroundComputation* runnable = nullptr;
    // Set when a cancellation came too late to take the runnable back.
    bool cancelled = false;
};
