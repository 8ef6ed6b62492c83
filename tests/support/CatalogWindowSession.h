#pragma once

#include "AbstractMediaItemsPoolPrivate.h"
#include "DBManager.h"
#include "FileReconcilerThread.h"
#include "LumivaneWindow.h"
#include "MediaItemsModel.h"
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

    // As the program quits: the scanner first, then the window closes once
    // its work has ended, saving its state, then the catalog. False when
    // the window did not close.
    bool end()
    {
        if (!session_)
            return true;
        Scanner::shutdown();
        bool closed = true;
        if (window_) {
            window_->close();
            closed = waitFor([this] { return !window_ || !window_->isVisible(); }, 20000);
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
    UserInterfaceSession* session_ = nullptr;
    QPointer<LumivaneWindow> window_;
};
