// Files handed to the window (command line, Open Folder, batch import,
// drops): a folder is shown for import, otherwise the supported files of the
// first file's folder are imported and selected once they appear. What the
// files are is
// looked up on the pool; the window acts on the answer, list by list.
#include "FilterWindow.h"

#include "AutoSelector.h"
#include "BaseGraphicsApplication.h"
#include "FileTypes.h"
#include "FolderView.h"
#include "IHostAdapter.h"
#include "LogToConsole.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QMimeDatabase>
#include <QDropEvent>
#include <QMimeData>
#include <QFileInfo>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// A migrate command's folder checks and files are disk work too: done here
// for a window that takes it, so the GUI thread only asks and bookmarks.
void addCommand(FilterWindow::ImportPlan& plan, const QString& file, bool takeMigrations)
{
    // A command file stays until it succeeded, so one handed over twice in
    // one go runs once. Plans are made one after the other, each once the
    // one before was carried out, so a later plan sees what this one left.
    const QString path = QFileInfo(file).absoluteFilePath();
    for (const QString& taken : qAsConst(plan.commands))
        if (QFileInfo(taken).absoluteFilePath() == path)
            return;
    const CommandFile command = CommandFile::read(file);
    if (takeMigrations && command.isValid() && command.command() == CommandFile::Migrate)
        plan.migrations.insert(plan.commands.size(), MigrationCommand::take(command.object(), file));
    plan.commands << file;
    plan.commandFiles << command;
}

} // namespace

FilterWindow::ImportPlan FilterWindow::importPlan(const QStringList& files, bool takeMigrations)
{
    ImportPlan plan;
    plan.handedOver = files.size();
    for (const QString& entry : files) {
        const QFileInfo info(entry);
        if (info.isDir() && !info.isSymLink()) {
            plan.folder = info.canonicalFilePath();
            plan.isFolder = true;
            return plan;
        }
    }
    QStringList extensions;
    for (const QString& extension : supportedFileExtensions())
        extensions << extension.toLower();
    for (const QString& entry : files) {
        const QFileInfo info(entry);
        if (entry.endsWith(QLatin1String(".lumivaneCommand"), Qt::CaseInsensitive)) {
            addCommand(plan, entry, takeMigrations);
            continue;
        }
        const QString folder = info.absoluteDir().canonicalPath();
        if (plan.folder.isEmpty())
            plan.folder = folder;
        else if (folder != plan.folder)
            continue;
        // Case ignored: the table names some extensions in capitals.
        if (extensions.contains(info.suffix().toLower()))
            plan.files << info.absoluteFilePath();
    }
    if (!plan.commands.isEmpty())
        plan.files.clear();
    return plan;
}

FilterWindow::ImportPlan FilterWindow::commandPlan(const QString& file, bool takeMigrations)
{
    ImportPlan plan;
    addCommand(plan, file, takeMigrations);
    return plan;
}

namespace {

// Only a standalone launch imports.
bool launchImports()
{
    auto* app = BaseGraphicsApplication::app();
    IHostAdapter* host = app ? app->hostAdapter() : nullptr;
    return !host || host->launchMode() == IHostAdapter::Standalone;
}

} // namespace

bool FilterWindow::namesSomethingToImport(const QStringList& files)
{
    QStringList extensions;
    for (const QString& extension : supportedFileExtensions())
        extensions << extension.toLower();
    const QMimeDatabase types;
    for (const QString& entry : files) {
        if (entry.endsWith(QLatin1String(".lumivaneCommand"), Qt::CaseInsensitive))
            return true;
        if (entry.endsWith(QLatin1Char('/')))
            return true;
        const QString name = entry.section(QLatin1Char('/'), -1);
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        const QString suffix = dot > 0 ? name.mid(dot + 1).toLower() : QString();
        if (!suffix.isEmpty() && extensions.contains(suffix))
            return true;
        // A name no file type claims may be a folder; the pool looks. The
        // type table is matched by name only (the application loads it off
        // this thread at start).
        if (types.mimeTypesForFileName(name).isEmpty())
            return true;
    }
    return false;
}

bool FilterWindow::importFiles(const QStringList& files)
{
    if (!launchImports() || files.isEmpty())
        return false;
    // Nothing would cancel an import begun after the close's one cancel.
    if (m_cancelled) {
        LogToConsole(QStringLiteral("FilterWindow: the window is closing; %1 handed-over entries are not imported")
                         .arg(files.size()));
        return false;
    }
    // The drag showed already that it would be refused: nothing more to say.
    if (dragKnownToTakeNothing(files)) {
        LogToConsole(QStringLiteral("FilterWindow: a drop of %1 entries with no folder, command file or supported "
                                    "picture was refused")
                         .arg(files.size()));
        return false;
    }
    if (!namesSomethingToImport(files)) {
        LogToConsole(QStringLiteral("FilterWindow: %1 handed-over entries refused: none is a folder, command file or "
                                    "supported picture")
                         .arg(files.size()));
        showUIActionNotification(nothingImportedText(files.size()), 6000);
        return false;
    }
    m_waitingImports.append([files, take = takesMigrations()] { return importPlan(files, take); });
    planNextImport();
    return true;
}

bool FilterWindow::importNamedFolder(const QString& folder)
{
    if (!launchImports() || folder.isEmpty())
        return false;
    m_waitingImports.append([folder, take = takesMigrations()] {
        const QString target = QFileInfo(folder).canonicalFilePath();
        return importPlan({ target.isEmpty() ? folder : target }, take);
    });
    planNextImport();
    return true;
}

void FilterWindow::processLumivaneCommand(const QString& file)
{
    m_waitingImports.append([file, take = takesMigrations()] { return commandPlan(file, take); });
    planNextImport();
}

void FilterWindow::planNextImport()
{
    // Busy until the plan before is carried out: a command's question runs
    // its own event loop, where a later plan must not start.
    if (m_importUnderWay || m_waitingImports.isEmpty())
        return;
    // Held while the window closes: a copy or move begun now would be cut
    // off by the close's end. A close taken back starts them.
    if (m_cancelled) {
        LogToConsole(QStringLiteral("FilterWindow: %1 import(s) held while the window closes")
                         .arg(m_waitingImports.size()));
        return;
    }
    if (!m_importPlanning) {
        m_importPlanning = new QFutureWatcher<ImportPlan>(this);
        connect(m_importPlanning, &QFutureWatcher<ImportPlan>::finished, this, [this] {
            const ImportPlan plan = m_importPlanning->result();
            if (m_cancelled) {
                // Planned while the window began to close: held with the
                // others, so no copy or move starts under the close.
                m_waitingImports.prepend([plan] { return plan; });
                m_importUnderWay = false;
                planNextImport();
                return;
            }
            const bool taken = carryOutImportPlan(plan);
            m_importUnderWay = false;
            emit importSettled(taken);
            planNextImport();
        });
    }
    m_importUnderWay = true;
    m_importPlanning->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), m_waitingImports.takeFirst()));
}

QString FilterWindow::nothingImportedText(int handedOver)
{
    return tr("Nothing was imported: none of the %n item(s) is a folder or a picture this application opens", nullptr,
              handedOver);
}

void FilterWindow::tellImportRefused(bool taken)
{
    // The list was accepted when it was handed over; only now is it known
    // that nothing of it could be taken, and the user hears it here.
    const QString refusal = m_importRefusal;
    m_importRefusal.clear();
    if (!taken && !refusal.isEmpty())
        showUIActionNotification(refusal, 6000);
}

bool FilterWindow::carryOutImportPlan(const ImportPlan& plan)
{
    m_importRefusal.clear();
    for (int i = 0; i < plan.commands.size(); ++i) {
        const auto migration = plan.migrations.constFind(i);
        runLumivaneCommand(plan.commands.at(i), plan.commandFiles.value(i),
                           migration != plan.migrations.cend() ? &migration.value() : nullptr);
    }
    if (!plan.commands.isEmpty()) {
        bringBackForImport();
        return true;
    }
    if (!plan.isFolder && (plan.folder.isEmpty() || plan.files.isEmpty())) {
        // The answer comes after importFiles returned, so a list with
        // nothing to open is told here rather than taken in silence.
        LogToConsole(QStringLiteral("FilterWindow: nothing imported from %1 handed-over entries: no folder, "
                                    "command file or supported picture")
                         .arg(plan.handedOver));
        m_importRefusal = nothingImportedText(plan.handedOver);
        return false;
    }
    FolderView* folders = importFolderView();
    if (!folders) {
        // A window without the library has nowhere to show the folder.
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: %1 not imported: this window has no folder view")
                         .arg(plan.isFolder ? QStringLiteral("the folder %1").arg(plan.folder)
                                            : QStringLiteral("%1 files of %2").arg(plan.files.size()).arg(plan.folder)));
        m_importRefusal = plan.isFolder ? tr("The folder %1 was not imported: this version has no folder view")
                                              .arg(QDir::toNativeSeparators(plan.folder))
                                        : tr("%n file(s) not imported: this version has no folder view", nullptr,
                                             plan.files.size());
        return false;
    }
    if (plan.isFolder)
        LogToConsole(QStringLiteral("FilterWindow: opening the folder %1").arg(plan.folder));
    else
        LogToConsole(QStringLiteral("FilterWindow: opening %1 files of %2")
                         .arg(plan.files.size())
                         .arg(plan.folder));
    if (!plan.isFolder) {
        // The files handed over are selected once the tree has put their
        // folder in the catalog and their items arrive.
        m_pendingAutoSelectPaths = plan.files;
        disconnect(folders, &FolderView::pathPreparedForImport, this, &FilterWindow::onPathPreparedForImport);
        connect(folders, &FolderView::pathPreparedForImport, this, &FilterWindow::onPathPreparedForImport);
    }
    folders->preparePathForImport(plan.folder);
    bringBackForImport();
    return true;
}

void FilterWindow::onPathPreparedForImport()
{
    if (FolderView* folders = importFolderView())
        disconnect(folders, &FolderView::pathPreparedForImport, this, &FilterWindow::onPathPreparedForImport);
    if (m_pendingAutoSelectPaths.isEmpty())
        return;
    if (m_autoSelector)
        m_autoSelector->selectPaths(m_pendingAutoSelectPaths);
    else
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: %1 imported files are not selected: no auto-selector")
                         .arg(m_pendingAutoSelectPaths.size()));
    m_pendingAutoSelectPaths.clear();
}

void FilterWindow::bringBackForImport()
{
    if (windowState() & Qt::WindowMinimized)
        setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowActive)) | Qt::WindowActive);
}

namespace {

// Only files of this machine: a remote address names nothing to import.
QStringList localFilesOf(const QList<QUrl>& urls, bool logPassedOver)
{
    QStringList files;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            files << url.toLocalFile();
        else if (logPassedOver)
            LogToConsole(QStringLiteral("FilterWindow: a dropped address that is no local file was passed over: %1")
                             .arg(url.toDisplayString()));
    }
    return files;
}

} // namespace

bool FilterWindow::urlsDropped(const QList<QUrl>& urls)
{
    const QStringList files = localFilesOf(urls, true);
    return !files.isEmpty() && importFiles(files);
}

bool FilterWindow::dragKnownToTakeNothing(const QStringList& files) const
{
    return m_dragLookup && m_dragLookup->isFinished() && files == m_dragFiles
        && m_dragLookup->result().takesNothing();
}

bool FilterWindow::isFileDrop(const QMimeData* data)
{
    if (!data || !data->hasUrls() || launchMode() != IHostAdapter::Standalone)
        return false;
    // The program's own item drags (thumbnails, folders) are no file drop;
    // the type is never taken from another program either.
    if (data->hasFormat(QStringLiteral("x-lumivane/type")))
        return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return true;
    return false;
}

void FilterWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!isFileDrop(event->mimeData()))
        return;
    // What the files are is looked at while the drag is still on its way,
    // so that a drop of nothing to take can be refused when it comes.
    const QStringList files = localFilesOf(event->mimeData()->urls(), false);
    if (!m_dragLookup)
        m_dragLookup = new QFutureWatcher<ImportPlan>(this);
    m_dragFiles = files;
    m_dragLookup->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [files] { return importPlan(files); }));
    event->setDropAction(Qt::LinkAction);
    event->accept();
}

void FilterWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (!isFileDrop(event->mimeData()))
        return;
    if (dragKnownToTakeNothing(localFilesOf(event->mimeData()->urls(), false))) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::LinkAction);
    event->accept();
}

void FilterWindow::dropEvent(QDropEvent* event)
{
    if (isFileDrop(event->mimeData()) && urlsDropped(event->mimeData()->urls()))
        event->acceptProposedAction();
    // What this drag held is no answer for later lists.
    m_dragFiles.clear();
}
