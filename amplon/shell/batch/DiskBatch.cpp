#include "DiskBatch.h"

#include <QEventLoop>
#include <QThread>

#include <memory>

#include "GeneralFilter.h"
#include "IHostAdapter.h"
#include "RenderAndSaveToDiskDelegate.h"
#include "Renderer.h"
#include "StandAloneProgressAbort.h"

namespace amplon {

int DiskBatch::Run(GeneralFilter& filter, QList<int> const& ids, int* savedCount)
{
    StandAloneProgressAbort progress(filter.hostAdapter && filter.hostAdapter->hasMultipleImages());
    progress.show();
    SaveOptions const& options = filter.saveOptions;
    RenderAndSaveToDiskDelegate delegate(&progress, QString(), options.replaceOriginal ? QString() : options.nameSuffix,
                                         options.jpegQuality);
    // Files are read, rendered and written on a thread of their own: the
    // window stays live and Cancel is heard while they are.
    int result = -1;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        Renderer renderer;
        result = renderer.renderToDisk(delegate, ids);
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    if (savedCount)
        *savedCount = delegate.savedCount;
    return result;
}

} // namespace amplon
