/*
 * Turns a parsed command line into one of two runs, a server driven by a plug-in or a standalone
 * window, and carries it to its exit status. The constructor only decides: each outcome is queued
 * on the event loop, because an exit asked for before the loop runs has no effect. A start slot
 * then builds the adapter and the filter on top of it. RunUI shows the window, and its close leads
 * through onMainWindowClose to the accepted or cancelled signal the adapter listens to. Rendering
 * comes back through RenderFiles, to disk or to the host.
 */
#include "StandaloneHostApplication.h"

#include <QDebug>
#include <QFileOpenEvent>
#include <QMetaType>
#include <QProcess>
#include <QSharedMemory>
#include <QTimer>

#include <cstdio>

#include "DiskBatch.h"
#include "FileHandOver.h"
#include "FilterWindow.h"
#include "GeneralFilter.h"
#include "RemoteHostAdapter.h"
#include "RemoteRenderDelegate.h"
#include "Renderer.h"
#include "ParameterReaders.h"
#include "ProductIdentity.h"
#include "SettingsFile.h"
#include "ShellMessages.h"
#include "StandaloneHostAdapter.h"

namespace amplon {

namespace {

// The window's close is announced while it is still visible; 2000 checks of
// 5 ms are the most it may take to go.
constexpr int kLargestCloseChecks = 2000;

void WriteError(QString const& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

StandaloneHostApplication::StandaloneHostApplication(int& argc, char** argv, bool displayAvailable)
    : BaseGraphicsApplication(argc, argv)
{
    qRegisterMetaType<QList<int>>("QList<int>");
    // Registered by name so that queued signals can carry these types as arguments.
    qRegisterMetaType<ImageID>("ImageID");
    // Without a screen nobody reads a message box: messages go to stderr.
    if (platformName() == QLatin1String("offscreen") || platformName() == QLatin1String("minimal"))
        ShellMessages::setHandler([](ShellMessages::Kind, QString const& text) {
            WriteError(QStringLiteral("amplon3: ") + text);
            return false;
        });
    // The run outlives its window: onMainWindowClose destroys the window before it emits the
    // signals that lead to rendering. Quitting with the last window would cut that off.
    setQuitOnLastWindowClosed(false);

    QStringList arguments = QCoreApplication::arguments();
    // The first argument is the program's own name, not an option or an image.
    arguments.removeFirst();
    line = CommandLine::Parse(arguments);
    if (!line.wrongFormat.isEmpty())
        ShellMessages::critical(
            nullptr,
            tr("Cannot process these files, they are in the wrong file format:\n\n%1").arg(line.wrongFormat));
    // The order of the branches matters: a rejected line ends with 2 before anything else is
    // looked at, and help comes before the display check, so it also works without a screen. Files
    // of a wrong format do not end the run by themselves; only accepted decides that.
    if (!line.accepted)
    {
        WriteError(QStringLiteral("amplon3: ") + line.rejection + QLatin1Char('\n') + CommandLine::usage());
        QTimer::singleShot(0, this, [] { QCoreApplication::exit(2); });
    }
    else if (line.helpRequested)
    {
        std::fprintf(stdout, "%s\n", CommandLine::usage().toLocal8Bit().constData());
        std::fflush(stdout);
        QTimer::singleShot(0, this, [] { QCoreApplication::exit(0); });
    }
    else if (line.needsWindow() && !displayAvailable)
    {
        WriteError(QStringLiteral("amplon3: no display (DISPLAY and WAYLAND_DISPLAY are unset): its window cannot "
                                  "be shown; start it under a virtual display (xvfb-run -a amplon3 ...)"));
        QTimer::singleShot(0, this, [] { QCoreApplication::exit(2); });
    }
    else if (line.serverMode)
        QTimer::singleShot(0, this, &StandaloneHostApplication::startAsServer);
    else
        QTimer::singleShot(0, this, &StandaloneHostApplication::startAsStandAlone);
}

StandaloneHostApplication::~StandaloneHostApplication()
{
    // Gives the segment up while the application object still works, since late images may need a
    // new process. After a normal close this has been done already and does nothing.
    endHandOver();
    // The window first: its preview's jobs read the adapter's pixels until
    // the window stops them.
    mainWindow.reset();
    // Goes back through the counterpart of createGeneralFilter; release() keeps the unique_ptr
    // from deleting it a second time. The adapter goes last because the filter was created with a
    // pointer to it.
    destroyGeneralFilter(filter.release());
    adapter.reset();
}

void StandaloneHostApplication::fail(QString const& message, int status)
{
    WriteError(QStringLiteral("amplon3: ") + message);
    // Takes effect only while the event loop runs, which is why the start slots are queued and not
    // called from the constructor.
    QCoreApplication::exit(status);
}

void StandaloneHostApplication::startAsServer()
{
    RemoteHostAdapter* remote = nullptr;
    try
    {
        remote = new RemoteHostAdapter(line.channelName, line.clientPid);
    }
    catch (std::exception const& e)
    {
        // adapter and filter stay null on this path; event() and CheckForClients test for that.
        fail(QStringLiteral("the plug-in's channel %1 of process %2 cannot be opened: %3")
                 .arg(line.channelName)
                 .arg(line.clientPid)
                 .arg(QString::fromLocal8Bit(e.what())),
             4);
        return;
    }
    adapter.reset(remote);
    filter.reset(createGeneralFilter(adapter.get(), 0));
    connect(remote, &IHostAdapter::exitApplication, this, &QCoreApplication::quit);
    connect(remote, &IHostAdapter::showUI, this, &StandaloneHostApplication::RunUI);
    connect(remote, &IHostAdapter::hideUI, this, &StandaloneHostApplication::HideUI);
    // Looks the window up at each call: RunUI replaces it and onMainWindowClose clears it, so a
    // pointer stored here would go stale.
    remote->frontWindow = [this]() -> QWidget* { return mainWindow.get(); };
    connect(this, &StandaloneHostApplication::filterDialogCanceled, remote, &RemoteHostAdapter::onCancel);
    connect(this, &StandaloneHostApplication::filterDialogAccepted, remote, &RemoteHostAdapter::onOK);
    connect(remote, &IHostAdapter::RenderFiles, this, &StandaloneHostApplication::RenderFilesToHost);
}

void StandaloneHostApplication::startAsStandAlone()
{
    // Only a plain interactive start shares a window. One with settings files keeps its images to
    // itself, because the hand-over carries paths and no parameters.
    if (line.settingsFiles.isEmpty() && line.uiEnabled)
    {
        // A window already open takes this start's images; this run ends.
        if (!line.files.isEmpty() && FileHandOver::give(line.files))
        {
            std::fprintf(stdout, "amplon3: the images went to the Amplon 3 window already open\n");
            std::fflush(stdout);
            quit();
            return;
        }
        // Null when a live run owns the segment, for example when this start named no images and
        // so never tried to give any. The window opens all the same, and CheckForClients returns
        // at once on each tick.
        handOverSegment = FileHandOver::claim();
        connect(&clientCheckTimer, &QTimer::timeout, this, &StandaloneHostApplication::CheckForClients);
        clientCheckTimer.start(1000);
    }
    auto* standalone = new StandaloneHostAdapter;
    adapter.reset(standalone);
    filter.reset(createGeneralFilter(adapter.get(), 0));
    adapter->addFiles(line.files);
    // fail() has already asked for status 2, so neither the window nor the signals are set up.
    if (!applySettingsFiles())
        return;
    connect(this, &StandaloneHostApplication::filterDialogCanceled, this, &QCoreApplication::quit);
    connect(this, &StandaloneHostApplication::filterDialogAccepted, standalone, &StandaloneHostAdapter::onOK);
    connect(this, &StandaloneHostApplication::filterDialogCanceled, standalone, &StandaloneHostAdapter::onCancel);
    connect(standalone, &IHostAdapter::exitApplication, this, &QCoreApplication::quit);
    connect(standalone, &IHostAdapter::RenderFiles, this, &StandaloneHostApplication::RenderFilesToDisk);
    if (line.uiEnabled)
        QTimer::singleShot(0, this, &StandaloneHostApplication::RunUI);
    else
        QTimer::singleShot(0, this, &StandaloneHostApplication::doCommandLineProcessing);
}

bool StandaloneHostApplication::applySettingsFiles()
{
    // Without a filter there is nothing to apply them to; the window's
    // start says so.
    if (!filter)
        return true;
    // One settings file applies to every image; several go one per image,
    // in order.
    QList<int> const ids = adapter->imageIDs();
    // Files and images pair by position. With three files and two images the third file must still
    // be readable but goes to no image; with two files and three images the third image keeps the
    // parameters it has.
    for (int i = 0; i < line.settingsFiles.size(); ++i)
    {
        QString const& path = line.settingsFiles.at(i);
        FilterParameters read = emptySettingParameters();
        if (!SettingsFile::readSettingsFileParameters(path, read, true))
        {
            fail(QStringLiteral("the settings file %1 could not be read as a setting of %2")
                     .arg(path, ProductIdentity::productDisplayName()),
                 2);
            return false;
        }
        if (line.settingsFiles.size() == 1)
        {
            // Every image takes it, and the window starts with it.
            filter->loadSetting(read);
            // loadSetting must come first: each image gets currentParameters as they stand after
            // it.
            for (int id : ids)
                adapter->setImageParameters(id, filter->currentParameters);
            filter->runSetting = read;
            break;
        }
        // A fresh copy for each file, so values from one file do not leak into the next image.
        // Keys the file lacks keep the filter's current value.
        FilterParameters own = filter->currentParameters;
        for (auto it = read.constBegin(); it != read.constEnd(); ++it)
            own.insert(it.key(), it.value());
        if (i < ids.size())
            adapter->setImageParameters(ids.at(i), own);
    }
    return true;
}

void StandaloneHostApplication::doCommandLineProcessing()
{
    // Batch work without a window is not offered: say so instead of idling.
    fail(QStringLiteral("-no-ui: there is nothing to do without a window; start amplon3 with images to open them"),
         3);
}

void StandaloneHostApplication::CheckForClients()
{
    if (!handOverSegment || !adapter)
        return;
    QStringList paths;
    // take() empties the shared list as it reads, so each path arrives once. A damaged list also
    // gives true, but with no paths.
    if (!FileHandOver::take(*handOverSegment, paths) || paths.isEmpty())
        return;
    adapter->addFiles(paths);
    // The images were opened from elsewhere: the window they went to comes
    // forward.
    QWidget* window = activeWindow();
    // No window of this application is active when the user is working in another program.
    if (!window)
        window = mainWindow.get();
    if (window)
    {
        window->raise();
        window->activateWindow();
    }
}

void StandaloneHostApplication::endHandOver()
{
    clientCheckTimer.stop();
    if (!handOverSegment)
        return;
    // Must come before the reset, as it works on the attached segment. It clears the owner under
    // the lock, so from then on give() in a later start returns false and that start opens its own
    // window.
    QStringList const late = FileHandOver::release(*handOverSegment);
    handOverSegment.reset();
    // Handed over after the last look: their start has ended, so they open
    // in a run of their own.
    if (!late.isEmpty() && !QProcess::startDetached(applicationFilePath(), late))
        qWarning().noquote() << "Images handed over as the window closed could not be opened:" << late.join(", ");
}

void StandaloneHostApplication::RunUI()
{
    if (!filter)
    {
        ShellMessages::critical(nullptr, tr("General error processing image.  Reinstalling the product may fix the "
                                            "problem. (2)"));
        emit filterDialogFailed();
        return;
    }
    try
    {
        // A window that HideUI only hid is still held here; the assignment lets go of it.
        mainWindow = createMainWindow(nullptr, 0);
        // Each window gets the full number of close checks.
        closeChecks = 0;
        connect(mainWindow.get(), &FilterWindow::mainWindowClosed, this, &StandaloneHostApplication::onMainWindowClose,
                Qt::QueuedConnection);
        mainWindow->prepareToShow();
        mainWindow->show();
    }
    catch (std::exception const& e)
    {
        // Caught here so that the exception does not travel through Qt's event loop, which called
        // this slot.
        qWarning().noquote() << "The window could not be shown:" << e.what();
        ShellMessages::critical(nullptr, tr("The operation failed."));
        emit filterDialogFailed();
    }
}

void StandaloneHostApplication::HideUI()
{
    // The plug-in hides the dialog; its next show brings a new one.
    if (mainWindow)
        mainWindow->hide();
}

void StandaloneHostApplication::onMainWindowClose()
{
    // A further close notice or a leftover timer call finds the window gone and ends here.
    if (!mainWindow)
        return;
    // Waits without blocking: each check returns to the event loop and comes back after 5 ms. The
    // 2000th check goes on even if the window is still visible, after about 10 seconds.
    if (mainWindow->isVisible() && ++closeChecks < kLargestCloseChecks)
    {
        QTimer::singleShot(5, this, &StandaloneHostApplication::onMainWindowClose);
        return;
    }
    // Both answers are read now because the window is destroyed before the signals go out.
    bool const cancelled = mainWindow->cancelled();
    // A run that could read none of its images failed; the window said why.
    bool const failed = cancelled && mainWindow->nothingToWorkOn() && !line.serverMode;
    // Reached through a queued call, never inside the window's own signal.
    mainWindow->hide();
    // The window and the hand-over end before the signals, so a batch started by
    // filterDialogAccepted runs without them and later starts need not wait for it.
    mainWindow.reset();
    if (!line.serverMode)
        endHandOver();
    if (cancelled)
        emit filterDialogCanceled();
    else
        emit filterDialogAccepted();
    // The cancel's quit() would end the run with 0: its status says it
    // failed.
    if (failed)
        QCoreApplication::exit(1);
}

void StandaloneHostApplication::RenderFilesToDisk(QList<int> filesToRender)
{
    int saved = 0;
    // A missing filter counts as a failure: -1 with nothing saved ends with 1 if there were images
    // to render. One saved image out of several is enough to end with 0, and so is result 1, the
    // user's stop.
    int const result = filter ? DiskBatch::Run(*filter, filesToRender, &saved) : -1;
    // A batch that wrote nothing failed, unless the user stopped it.
    if (saved == 0 && result != 1 && !filesToRender.isEmpty())
        fail(QStringLiteral("no enlargement was saved"), 1);
    else
        quit();
}

void StandaloneHostApplication::RenderFilesToHost(QList<int> ids)
{
    RemoteRenderDelegate delegate(dynamic_cast<BatchProgress*>(adapter.get()), QString(), QString());
    Renderer renderer;
    int const result = renderer.renderToHost(delegate, ids);
    try
    {
        // The host is told the end even for an empty list, with -1 in place of an image's id.
        adapter->onFinishedRendering(ids.isEmpty() ? -1 : ids.first(), result);
    }
    catch (std::exception const& e)
    {
        qWarning().noquote() << "The render's end could not be told to the plug-in:" << e.what();
    }
}

bool StandaloneHostApplication::event(QEvent* e)
{
    if (e->type() != QEvent::FileOpen)
        return BaseGraphicsApplication::event(e);
    // Until a start slot has made the adapter there is nothing to add files to; the event still
    // counts as handled.
    if (!adapter)
        return true;
    QString wrongFormat;
    QStringList const list = CommandLine::ImagesIn({static_cast<QFileOpenEvent*>(e)->file()}, wrongFormat);
    if (!wrongFormat.isEmpty())
        ShellMessages::critical(activeWindow(),
                                tr("Cannot process this file, wrong file format:\n\n%1").arg(wrongFormat.trimmed()));
    adapter->addFiles(list);
    return true;
}

} // namespace amplon
