#pragma once

#include <QString>

#include <functional>

class MediaItemsPool;
class QObject;

// A debugging check of the pool, run off the GUI thread: the checks walk
// the folder on disk and the catalog. The run makes and ends its own pool
// client; its answer comes back on the owner's thread, and never once the
// owner is gone.
class PoolCheck
{
public:
    using Check = std::function<bool(MediaItemsPool& pool, const QString& folder)>;
    using Done = std::function<void(bool checked)>;

    static void start(QObject* owner, const QString& folder, Check check, Done done);
};
