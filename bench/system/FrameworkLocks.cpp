// Folder-pair locks: the round trip of a lock and an unlock to a target in
// another thread, and the cost of the conflict check with many held folders.
#include <benchmark/benchmark.h>

#include "DualFolderLockData.h"
#include "Lockable.h"
#include "MediaLock.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>
#include <vector>

namespace {

// A target that confirms every request at once, in its own thread.
class QuickTarget : public QObject, public Lockable<DualFolderLockData>
{
public:
    QuickTarget() { locker = new Locker<DualFolderLockData>(this, true); }
    void lock(const LockTicketPtr<DualFolderLockData>& ticket) override { locker->lockDone(ticket); }
    void unlock(const LockTicketPtr<DualFolderLockData>& ticket) override { locker->unlockDone(ticket); }
};

class TargetThread
{
public:
    TargetThread()
    {
        thread_.start();
        target_ = new QuickTarget;
        target_->moveToThread(&thread_);
        target_->locker->moveToThread(&thread_);
    }
    ~TargetThread()
    {
        QuickTarget* t = target_;
        QMetaObject::invokeMethod(t, [t] { delete t; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    MediaLock::Target target() { return {target_, target_}; }

private:
    QThread thread_;
    QuickTarget* target_ = nullptr;
};

DualFolderLockData folder(const QString& path)
{
    DualFolderLockData d;
    d.sourceFolder = path;
    d.sourceRecursive = true;
    return d;
}

void BM_LockRoundTrip(benchmark::State& state)
{
    TargetThread t;
    MediaLock lock({t.target()});
    const DualFolderLockData d = folder("/Photos/2024/");
    for (auto _ : state) {
        if (!lock.tryLock(d, -1) || !lock.tryUnlock(-1))
            state.SkipWithError("lock failed");
    }
}
BENCHMARK(BM_LockRoundTrip)->UseRealTime();

// One lock and unlock while `range(0)` other folders are held.
void BM_LockBesideHeldFolders(benchmark::State& state)
{
    TargetThread t;
    std::vector<std::unique_ptr<MediaLock>> holders;
    for (int i = 0; i < state.range(0); ++i) {
        holders.push_back(std::make_unique<MediaLock>(QVector<MediaLock::Target>{t.target()}));
        holders.back()->tryLock(folder(QStringLiteral("/Held/%1/").arg(i)), -1);
    }
    MediaLock lock({t.target()});
    const DualFolderLockData d = folder("/Photos/2024/");
    for (auto _ : state) {
        if (!lock.tryLock(d, -1) || !lock.tryUnlock(-1))
            state.SkipWithError("lock failed");
    }
    for (auto& h : holders)
        h->tryUnlock(-1);
}
BENCHMARK(BM_LockBesideHeldFolders)->Arg(10)->Arg(1000)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
