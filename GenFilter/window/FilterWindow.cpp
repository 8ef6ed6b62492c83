#include "FilterWindow.h"

#include "AbstractMediaItemHandler.h"
#include "Analytics.h"

#include "BackgroundComputation.h"
#include "BaseGraphicsApplication.h"
#include "DiskArrivalHelper.h"
#include "DisplayColourService.h"
#include "EditParameterKeys.h"
#include "MenuText.h"
#include "Exporter.h"
#include "FileManager.h"
#include "IHostAdapter.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "MediaCache.h"
#include "MediaItemsCountTracker.h"
#include "MediaItemsModel.h"
#include "MediaItemsSelectionModel.h"
#include "NotificationManager.h"
#include "ParameterControl.h"
#include "ProcessLifecycle.h"
#include "Scanner.h"
#include "SidecarUpdater.h"
#include "SpotFinder.h"
#include "SettingsManager.h"
#include "SharedSettings.h"
#include "TipManager.h"
#include "UndoRedoModel.h"
#include "Undoable.h"
#include "Undoer.h"

#include <QApplication>
#include <QItemEditorFactory>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>

namespace {

// Every string cell of every item view is edited in a plain line edit, not
// in Qt's own editor that grows with the text over the next cells. Once per
// process: the factory replaced deletes the one before it.
void usePlainStringEditors()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    auto* factory = new QItemEditorFactory;
    factory->registerEditor(QVariant::String, new QStandardItemEditorCreator<QLineEdit>());
    QItemEditorFactory::setDefaultFactory(factory);
}

FilterWindow*& installedWindow()
{
    static FilterWindow* window = nullptr;
    return window;
}

// Items whose renders went stale are flushed on whatever thread changed
// them; the window hears of each on its own thread, through the application
// object, so a window closed meanwhile is never reached.
void installItemRefresher()
{
    AbstractMediaItemHandler::setItemRefresher([](const QUuid& id) {
        if (!qApp)
            return;
        QMetaObject::invokeMethod(
            qApp,
            [id] {
                if (FilterWindow* window = installedWindow())
                    QMetaObject::invokeMethod(window, "invalidateThisItem", Qt::DirectConnection, Q_ARG(QUuid, id));
            },
            Qt::QueuedConnection);
    });
}

// The flags the application gives its main windows; a top-level window
// without one.
Qt::WindowFlags mainWindowFlagsOfTheApplication()
{
    const BaseGraphicsApplication* application = BaseGraphicsApplication::app();
    return application ? application->mainWindowFlags() : Qt::WindowFlags(Qt::Window);
}

} // namespace

FilterWindow::FilterWindow(QWidget* parent, std::shared_ptr<QObject> shared)
    : QMainWindow(parent, mainWindowFlagsOfTheApplication())
    , m_shared(std::move(shared))
{
    logStartupTiming("FilterWindow::FilterWindow Begin ");
    setObjectName(QStringLiteral("FilterWindow"));
    m_batchImportTimer = new QTimer(this);
    m_batchImportTimer->setObjectName(QStringLiteral("batchImportTimer"));
    m_batchImportTimer->setSingleShot(true);
    m_batchImportTimer->setInterval(200);
    connect(m_batchImportTimer, &QTimer::timeout, this, [this] {
        // Kept while the window closes: a close the user takes back takes them.
        if (m_cancelled)
            return;
        const QStringList files = m_pendingBatchImportFiles;
        m_pendingBatchImportFiles.clear();
        importFiles(files);
    });
    connect(this, &FilterWindow::importSettled, this, &FilterWindow::tellImportRefused);
    m_tooltipsEnabled = SharedSettings().value(QStringLiteral("FilterDialog/TooltipsEnabled"), true).toBool();
    m_keyThrottle = new QTimer(this);
    m_keyThrottle->setSingleShot(true);
    m_keyThrottle->setInterval(150);
    m_typingTimer = new QTimer(this);
    m_typingTimer->setSingleShot(true);
    m_typingTimer->setInterval(150);
    m_clickGuardTimer = new QTimer(this);
    m_clickGuardTimer->setSingleShot(true);
    m_clickGuardTimer->setInterval(50);
    connect(this, &FilterWindow::menuHidden, m_clickGuardTimer, qOverload<>(&QTimer::start));
    // Keystrokes are logged only in runs that build the Debug menu, which
    // reads the stored choice.
    createPages();
    m_displayColour = new DisplayColourService(this);
    m_closePollTimer = new QTimer(this);
    m_closePollTimer->setInterval(CloseWaitPollMs);
    connect(m_closePollTimer, &QTimer::timeout, this, &FilterWindow::pollClose);
    m_exitDelayTimer = new QTimer(this);
    m_exitDelayTimer->setObjectName(QStringLiteral("exitDelayTimer"));
    m_exitDelayTimer->setSingleShot(true);
    m_exitDelayTimer->setInterval(ExitDelayNoticeMs);
    connect(m_exitDelayTimer, &QTimer::timeout, this, [] {
        if (auto* app = BaseGraphicsApplication::app())
            app->exitDelayed();
    });

    auto* app = BaseGraphicsApplication::app();
    IHostAdapter* host = app ? app->hostAdapter() : nullptr;
    // Outside the standalone program the host owns the window's life.
    if (host && host->launchMode() != IHostAdapter::Standalone)
        setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setAcceptDrops(true);
    qApp->installEventFilter(this);
    // Only the standalone program hides its floating dialogs while another
    // application is in front; a host decides that for its plug-in.
    if (!host || host->launchMode() == IHostAdapter::Standalone)
        connect(qApp, &QGuiApplication::applicationStateChanged, this, &FilterWindow::onApplicationStateChanged);

    // What runs behind the window today: file operations, exports, the
    // media cache, the folder scanner and the background computations.
    // "Continue Working" restarts what the close stopped; a cancelled file
    // operation or export is over and stays so.
    auto scannerWasRunning = std::make_shared<bool>(false);
    // The cache is the process's: an earlier window's close stopped it for
    // that window only, and a later one (a plug-in server's next launch)
    // would get no thumbnails or previews.
    if (MediaCache::instance()->isStopped()) {
        LogToConsole(QStringLiteral("FilterWindow: the media cache an earlier window stopped takes work again"));
        MediaCache::instance()->resume();
    }
    m_work = {
        // A card that arrives while the window winds down is not offered.
        { [this] {
             if (m_diskArrival) {
                 m_diskArrival->stopListening();
                 m_diskArrival->stopped = true;
             }
         },
          {}, {}, QStringLiteral("card arrivals") },
        { [] { FileManager::cancelAllOperations(); }, [] { return FileManager::hasActiveOperations(); }, {},
          QStringLiteral("file operations") },
        { [] {
             if (auto* app = BaseGraphicsApplication::app(); app && app->exporter())
                 app->exporter()->requestAbort();
         },
          [] {
              auto* app = BaseGraphicsApplication::app();
              return app && app->exporter() && app->exporter()->isExporting();
          },
          [] {
              if (auto* app = BaseGraphicsApplication::app(); app && app->exporter())
                  app->exporter()->clearAbort();
          },
          QStringLiteral("the export") },
        { [] { MediaCache::instance()->stopAll(); }, [] { return MediaCache::instance()->isBusy(); },
          [] { MediaCache::instance()->resume(); }, QStringLiteral("the media cache") },
        { [scannerWasRunning] {
             *scannerWasRunning = Scanner::isRunning();
             Scanner::stop();
         },
          [] { return Scanner::isRunning(); },
          [scannerWasRunning] {
              if (*scannerWasRunning)
                  Scanner::start();
          },
          QStringLiteral("the folder scanner") },
        { [] { SpotFinder::instance()->suspend(); }, [] { return SpotFinder::instance()->isBusy(); },
          [] { SpotFinder::instance()->resume(); }, QStringLiteral("the spot finder") },
        // The writer writes what it holds before it ends; a close stops
        // the catalog program, so it is not started again.
        { [this] {
             if (m_sidecarUpdater)
                 m_sidecarUpdater->quit();
         },
          [this] { return m_sidecarUpdater && m_sidecarUpdater->isRunning(); }, {},
          QStringLiteral("the sidecar writer") },
        { {}, [] { return BackgroundComputation::threadPool()->activeThreadCount() > 0; }, {},
          QStringLiteral("background computations") },
        // The last edits wait in the pool for their write: a quit asks for
        // it at once and closes once the catalog has them.
        { [this] {
             if (m_model)
                 m_model->writeUnsavedChanges();
         },
          [this] { return m_model && m_model->hasUnsavedChanges(); }, {}, QStringLiteral("the catalog changes") },
    };

    // The usage recorder lives as long as the window that made it.
    m_ownsAnalytics = Analytics::create() != nullptr;
    usePlainStringEditors();
    installedWindow() = this;
    EditWindowServices::install([] { return static_cast<EditWindowServices*>(installedWindow()); });
    installItemRefresher();
    logStartupTiming("FilterWindow::FilterWindow End ");
}

FilterWindow::~FilterWindow()
{
    // No window slot may run while the models go away.
    qApp->removeEventFilter(this);
    if (m_monitoredMenu)
        disconnect(m_monitoredMenu, nullptr, this, nullptr);
    disconnectModelSignals();
    for (const QMetaObject::Connection& connection : qAsConst(m_lifeConnections))
        disconnect(connection);
    if (installedWindow() == this)
        installedWindow() = nullptr;
    if (m_ownsAnalytics) {
        Analytics::stopInstance();
        Analytics::destroyInstance();
    }
}

void FilterWindow::InitControls()
{
    registerTips();
    fillDisplayParams();
    // The window is brought up to date once before any change arrives.
    onCurrentChanged(m_model && m_model->selectionModel() ? m_model->selectionModel()->currentIndex() : QModelIndex(),
                     QModelIndex());
    const MediaItemsCountTracker* counts = m_model ? m_model->countTracker() : nullptr;
    if (counts)
        onCountChanged(counts->numSelected(), counts->numFiltered(), counts->numTotal(), counts->activeFilter());
    else
        onCountChanged(0, 0, 0, false);
    // The model was filled before the window listened (the files a host
    // handed over are read in before the window exists): its rows count
    // as a reset.
    onModelReset();
}

void FilterWindow::setMediaItemsModel(MediaItemsModel* model)
{
    disconnectModelSignals();
    m_model = model;
    if (model)
        m_lifeConnections << connect(model, &QObject::destroyed, this, [this, model] {
            if (m_model == model) {
                m_modelConnections.clear();
                m_model = nullptr;
            }
        });
    connectModelSignals();
}

void FilterWindow::setUndoer(Undoer* undoer)
{
    m_undoer = undoer;
    if (undoer)
        m_lifeConnections << connect(undoer, &QObject::destroyed, this, [this, undoer] {
            if (m_undoer == undoer)
                m_undoer = nullptr;
        });
}

void FilterWindow::setUndoRedoModel(UndoRedoModel* model)
{
    m_undoRedoModel = model;
    if (model)
        m_lifeConnections << connect(model, &QObject::destroyed, this, [this, model] {
            if (m_undoRedoModel == model)
                m_undoRedoModel = nullptr;
        });
}

void FilterWindow::stepUndo(bool back)
{
    // A hover preview holds the items' own edits aside: nothing to step.
    if (isPreviewing()) {
        QApplication::beep();
        return;
    }
    const bool perItem = !m_undoer && m_undoRedoModel;
    if (!m_undoer && !perItem) {
        LogToConsole(back ? QStringLiteral("[Warning] - FilterWindow: undo without the catalog undo")
                          : QStringLiteral("[Warning] - FilterWindow: redo without the catalog undo"));
        return;
    }
    m_undoReplay = true;
    bool moved = false;
    // The per-item histories carry no step names.
    QString description;
    if (perItem) {
        MediaList items = selectedMediaItems();
        const MediaItemPtr current = currentMediaItem();
        if (!items.isEmpty() && current) {
            items.removeAll(current);
            items.prepend(current);
        }
        moved = back ? m_undoRedoModel->undo(items) : m_undoRedoModel->redo(items);
    } else {
        moved = back ? m_undoer->undo() : m_undoer->redo();
        description = m_undoer->lastMessage();
    }
    if (moved) {
        // The controls reloading the restored values are still part of the replay.
        refreshFromCurrentItem();
        // The browser marks again only the preset the restored edit carries.
        clearPresetHighlight();
        if (SettingsManager* library = SettingsManager::instance())
            library->onNewParameters(std::make_shared<MediaParams>(m_currentParams), false);
        showUIActionNotification(undoStepText(back, description), 2000);
    } else {
        QApplication::beep();
    }
    // What the browser and the notice do in answer is still the replay: it
    // records no step of its own.
    m_undoReplay = false;
    // The steps taken back may have reached many images.
    replanPreCache();
}

QString FilterWindow::undoCommandText(bool back) const
{
    // The per-item histories carry no step names.
    if (!m_undoer)
        return undoStepText(back, QString());
    // A preset's or collection's name in the step ("Black & White") is shown
    // as it stands, with no letter taken for the menu's accelerator.
    return undoStepText(back, MenuText::literal(back ? m_undoer->undoDescription() : m_undoer->redoDescription()));
}

QString FilterWindow::undoStepText(bool back, const QString& description)
{
    const QString name = description.section(QStringLiteral(";;"), 0, 0).trimmed();
    if (name.isEmpty())
        return back ? tr("Undo") : tr("Redo");
    return back ? tr("Undo %1").arg(name) : tr("Redo %1").arg(name);
}

void FilterWindow::setNotificationManager(NotificationManager* manager)
{
    m_notifications = manager;
    if (manager)
        m_lifeConnections << connect(manager, &QObject::destroyed, this, [this, manager] {
            if (m_notifications == manager)
                m_notifications = nullptr;
        });
}

void FilterWindow::setTipManager(TipManager* tips)
{
    m_tips = tips;
    if (tips)
        m_lifeConnections << connect(tips, &QObject::destroyed, this, [this, tips] {
            if (m_tips == tips)
                m_tips = nullptr;
        });
}

void FilterWindow::connectModelSignals()
{
    if (!m_model)
        return;
    QItemSelectionModel* selection = m_model->selectionModel();
    if (selection) {
        m_modelConnections << connect(selection, &QItemSelectionModel::currentChanged, this,
                                      &FilterWindow::onCurrentChanged);
        m_modelConnections << connect(selection, &QItemSelectionModel::selectionChanged, this,
                                      &FilterWindow::onSelectionChanged);
        if (auto* items = qobject_cast<MediaItemsSelectionModel*>(selection)) {
            m_modelConnections << connect(items, &MediaItemsSelectionModel::selectAllFailed, this,
                                          &FilterWindow::onSelectAllFailed);
            if (launchMode() == IHostAdapter::Standalone)
                m_modelConnections << connect(items, &MediaItemsSelectionModel::currentRestored, this,
                                              &FilterWindow::onCurrentRestored);
        }
    }
    m_modelConnections << connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
                                  &FilterWindow::onModelAboutToBeReset);
    m_modelConnections << connect(m_model, &QAbstractItemModel::modelReset, this, &FilterWindow::onModelReset);
    m_modelConnections << connect(m_model, &QAbstractItemModel::rowsInserted, this, &FilterWindow::onRowsInserted);
    m_modelConnections << connect(m_model, &QAbstractItemModel::dataChanged, this,
                                  [this](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                         const QVector<int>& roles) { onDataChanged(topLeft, bottomRight, roles); });
    if (MediaItemsCountTracker* counts = m_model->countTracker())
        m_modelConnections << connect(counts, &MediaItemsCountTracker::countChanged, this,
                                      &FilterWindow::onCountChanged);
    connectSidecarFlushes();
    connectFileCommands();
}

void FilterWindow::disconnectModelSignals()
{
    for (const QMetaObject::Connection& connection : qAsConst(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
}

QModelIndexList FilterWindow::selectedIndexes() const
{
    if (!m_model || !m_model->selectionModel())
        return {};
    return m_model->selectionModel()->selectedIndexes();
}

MediaList FilterWindow::selectedMediaItems() const
{
    MediaList items;
    if (!m_model || !m_model->selectionModel())
        return items;
    const QModelIndex current = m_model->selectionModel()->currentIndex();
    MediaItemPtr first;
    for (const QModelIndex& index : selectedIndexes()) {
        const MediaItemPtr item = m_model->data(index, MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
        if (!item)
            continue;
        if (index == current)
            first = item;
        else
            items << item;
    }
    if (first)
        items.prepend(first);
    return items;
}

MediaItemPtr FilterWindow::currentMediaItem() const
{
    if (m_model && m_model->selectionModel()) {
        const QModelIndex current = m_model->selectionModel()->currentIndex();
        if (current.isValid()) {
            const MediaItemPtr item = m_model->data(current, MediaItemsModel::MediaItemRole).value<MediaItemPtr>();
            if (item)
                return item;
        }
    }
    return std::make_shared<ImageMediaItem>(QUuid(), 1, 1, QSize());
}

bool FilterWindow::isTyping() const
{
    return m_typingTimer->isActive();
}

void FilterWindow::showUIActionNotification(const QString& text, int milliseconds)
{
    if (m_notifications)
        m_notifications->showNotification(QStringLiteral("UIAction"), text, milliseconds);
    else
        LogToConsole(QStringLiteral("FilterWindow: notice without the notifications: %1").arg(text));
}

void FilterWindow::currentImageChanged(const MediaItemPtr&)
{
}

void FilterWindow::batchImportFile(const QString& file)
{
    batchImportFiles({ file });
}

void FilterWindow::batchImportFiles(const QStringList& files)
{
    // Only the catalog program takes files handed over from outside.
    if (launchMode() != IHostAdapter::Standalone)
        return;
    m_pendingBatchImportFiles += files;
    if (!m_batchImportTimer->isActive())
        m_batchImportTimer->start();
}

void FilterWindow::Undo()
{
    stepUndo(true);
}

void FilterWindow::Redo()
{
    stepUndo(false);
}
