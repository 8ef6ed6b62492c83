#include "PoolCheck.h"

#include "AbstractMediaItemsPoolPrivate.h"
#include "MediaItemsPool.h"

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent>

void PoolCheck::start(QObject* owner, const QString& folder, Check check, Done done)
{
    // A pool that must still be made is made here, on the owner's thread;
    // the run's client only finds it.
    AbstractMediaItemsPoolPrivate::instance();
    auto* watcher = new QFutureWatcher<bool>(owner);
    QObject::connect(watcher, &QFutureWatcher<bool>::finished, owner, [watcher, done = std::move(done)] {
        if (done)
            done(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run([folder, check = std::move(check)] {
        MediaItemsPool pool(QStringLiteral("contextDebugCheckPoolConsistency_Pool"));
        return check(pool, folder);
    }));
}
