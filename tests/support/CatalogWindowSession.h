#pragma once

#include "AbstractMediaItemsPoolPrivate.h"
#include "DBManager.h"
#include "FileManager.h"
#include "FileReconcilerThread.h"
#include "LumivaneWindow.h"
#include "MediaCache.h"
#include "MediaItemsModel.h"
#include "ProcessLifecycle.h"
#include "Scanner.h"
#include "ScanningService.h"
#include "UserInterfaceSession.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QPointer>

#include <functional>
#include <memory>

// The catalog program's window as the program opens it, in this process:
// the session starts the catalog, makes the window, runs its Init and
// starts the folder scanner. The session's stops of the thread pools and
// the event loop are left out, so that a test or a benchmark can start
// another session after this one.
class CatalogWindowSession
{
public:
    using Critical = std::function<void(const QString& title, const QString& text)>;

    ~CatalogWindowSession() { end(); }

    // The window, not yet shown; null when the session made none.
    LumivaneWindow* start(const char* version, Critical showCritical = [](const QString&, const QString&) {})
    {
        // As the program does before it reads or writes an edit.
        installEditServices();
        Scanner::installService(
            std::make_shared<ScanningService>(false, std::make_unique<FileReconcilerThread>(version)));
        session_ = new UserInterfaceSession;
        UserInterfaceSession::Services s = UserInterfaceSession::defaultServices();
        s.stopFolderScanner = [] {};
        s.stopCatalogDatabase = [] {};
        s.stopThreadPools = [] {};
        s.quitEventLoop = [] {};
        s.showCritical = std::move(showCritical);
        session_->setServices(s);
        session_->setUseCatalogDatabase(true);
        session_->RunUI();
        window_ = qobject_cast<LumivaneWindow*>(session_->mainWindow());
        return window_;
    }

    // As the program quits: the scanner first, then the window's work is
    // asked to stop and the window closes once it has ended, saving its
    // state, then the catalog. False when the window did not close; then
    // endFailure() names what was still busy.
    bool end()
    {
        if (!session_)
            return true;
        Scanner::shutdown();
        bool closed = true;
        endFailure_.clear();
        if (window_) {
            // The quit cancels first: a close alone is refused while a file
            // operation runs, and nothing would ask again.
            window_->cancelAllProcessingNoWait();
            window_->close();
            closed = waitFor([this] { return !window_ || !window_->isVisible(); }, 90000);
            if (!closed)
                endFailure_ = stillBusy();
        }
        session_->releaseMainWindow();
        delete session_;
        session_ = nullptr;
        Scanner::installService(nullptr);
        DBManager::shutdown();
        AbstractMediaItemsPoolPrivate::setCatalogRequired(false);
        QCoreApplication::processEvents();
        return closed;
    }

    // What kept the window open at the last end(); empty when it closed.
    QString endFailure() const { return endFailure_; }

    bool isRunning() const { return session_ != nullptr; }
    LumivaneWindow* window() const { return window_; }

    // Items of the window's model whose data have arrived.
    int filledItems() const
    {
        MediaItemsModel* model = window_ ? window_->mediaItemsModel() : nullptr;
        int filled = 0;
        for (int position = 0; model && position < model->mediaItemCount(); ++position) {
            const MediaItemPtr item = model->mediaItem(model->indexForFlatRow(position));
            filled += item && item->isFilled() ? 1 : 0;
        }
        return filled;
    }

private:
    QString stillBusy() const
    {
        QStringList busy;
        const QStringList work = window_->busyWork();
        busy << (work.isEmpty() ? QStringLiteral("no background work (the close itself held back)")
                                : QStringLiteral("busy: ") + work.join(QStringLiteral(", ")));
        if (FileManager::hasActiveOperations())
            busy << FileManager::activityDetails();
        if (MediaCache* cache = MediaCache::instance(); cache && cache->isBusy()) {
            busy << cache->runningJobDescriptions();
            if (cache->isPruning())
                busy << QStringLiteral("the cache pruner runs");
            if (cache->isCompressing())
                busy << QStringLiteral("the cache compressor runs");
            if (cache->isDiskPrecaching())
                busy << QStringLiteral("the disk precacher runs");
        }
        busy << QStringLiteral("scanner: ") + Scanner::stateDetails().join(QStringLiteral(" / "));
        return busy.join(QStringLiteral("; "));
    }

    UserInterfaceSession* session_ = nullptr;
    QPointer<LumivaneWindow> window_;
    QString endFailure_;
};
