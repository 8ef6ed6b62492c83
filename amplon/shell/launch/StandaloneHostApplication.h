#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

#include "BaseGraphicsApplication.h"
#include "CommandLine.h"

class QSharedMemory;

namespace amplon {

class FilterWindow;
class GeneralFilter;
class IHostAdapter;

// The application of both modes: from the command line it becomes the
// plug-in's server, or works standalone on the files it names, shows the
// dialog, and renders the chosen images to disk or to the host.
// An interactive run takes the images of later starts: they hand them
// over and end (see FileHandOver).
// Exit statuses: 0 done (or --help, or images handed over), 1 a batch that saved nothing for a
// failure (not the user's Cancel) or a plug-in that went away, 2 a rejected
// command line (with a usage line) or a window asked for without a display,
// 3 nothing to do (-no-ui without anything to work on), 4 a plug-in channel
// that cannot be opened.
class StandaloneHostApplication : public BaseGraphicsApplication
{
    Q_OBJECT

public:
    // Without a display (displayAvailable false) the application object
    // runs on Qt's offscreen platform: the paths without a window work, and
    // one that needs a window says so and ends with 2.
    StandaloneHostApplication(int& argc, char** argv, bool displayAvailable = true);
    ~StandaloneHostApplication() override;

    IHostAdapter* hostAdapter() const { return adapter.get(); }
    GeneralFilter* generalFilter() const { return filter.get(); }
    std::shared_ptr<FilterWindow> window() const { return mainWindow; }
    CommandLine const& commandLine() const { return line; }

signals:
    void filterDialogAccepted();
    void filterDialogCanceled();
    void filterDialogFailed();

public slots:
    void startAsServer();
    void startAsStandAlone();
    // Opens the images a later start handed over, each second while the
    // window is up.
    void CheckForClients();
    void RunUI();
    // Hides the dialog, as the plug-in asks; nothing is told back.
    void HideUI();
    void doCommandLineProcessing();
    // The "-s:" files into the images' parameters; false (the program then
    // ends with 2) when one cannot be read.
    bool applySettingsFiles();
    void RenderFilesToDisk(QList<int> filesToRender);
    void RenderFilesToHost(QList<int> ids);
    void onMainWindowClose();

protected:
    bool event(QEvent* event) override;

private:
    void fail(QString const& message, int status);
    // Later starts open windows of their own from now on.
    void endHandOver();

    CommandLine line;
    std::unique_ptr<IHostAdapter> adapter;
    std::unique_ptr<GeneralFilter> filter;
    std::shared_ptr<FilterWindow> mainWindow;
    QTimer clientCheckTimer;
    std::unique_ptr<QSharedMemory> handOverSegment;
    int closeChecks = 0;
};

} // namespace amplon
