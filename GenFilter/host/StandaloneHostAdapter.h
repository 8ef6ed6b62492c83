#pragma once

#include <QString>
#include <QStringList>

#include <qwindowdefs.h>

#include "IHostAdapter.h"
#include "LaunchingProcess.h"

// The host adapter of every launch that is not the plug-in server: started by
// the user (mode 1) or by another application as its external editor (mode 2).
// Its answers are fixed at the end of construction: no host document, no
// selection, no parameter block. Files handed over by a host reach the
// application object, not the adapter.
class StandaloneHostAdapter : public IHostAdapter
{
    Q_OBJECT

public:
    // Mode 1 or 2 is kept as given; mode 0 (or any other value) starts as
    // standalone and examines the parent process and the override lists of
    // the shared settings group "FilterDialog".
    explicit StandaloneHostAdapter(int mode);

    // The same decision with the parent process and the two override lists
    // given by the caller instead of read from the system.
    StandaloneHostAdapter(int mode, const LaunchingProcess& parent, const QStringList& externalEditorOverrides,
                          const QStringList& standaloneOverrides);

    ~StandaloneHostAdapter() override;

    // The mode the command line's "-launchmode:" text asks for: 1 when it
    // holds "standalone", else 2 when it holds "external" (any letter case),
    // else 0 (let the adapter decide).
    static int modeForLaunchModeText(const QString& launchModeText);

    // Launcher names that count as a standalone start (contained, ignoring
    // case, in the launcher's name).
    static QStringList knownLaunchers();

    void foregroundColor(int& colorModel, uint16_t& c0, uint16_t& c1, uint16_t& c2, uint16_t& c3) override;
    void backgroundColor(int& colorModel, uint16_t& c0, uint16_t& c1, uint16_t& c2, uint16_t& c3) override;
    bool outputOnNewLayerAvailable() override;
    bool maskFromLayerTransparency() override;
    bool wholeAreaSelected() override;
    bool isStandalone() override;
    QString hostApplicationName() override;
    QString launcherPath() override;
    QString launcherName() override;
    bool launchedFromKnownLauncher(const QString& name) override;
    bool hasParameterBlock() override;
    bool inSmartLayer() override;
    bool playedBackInAction() override;
    bool selectionExists() override;
    bool applyingInNewLayer() override;
    bool workRequested() override;
    int launchMode() override;

public slots:
    void onOK() override;
    void onCancel() override;
    void onFinishedRendering(int ImageID, int result) override;

private:
    void detectLaunchMode(const LaunchingProcess& parent, const QStringList& externalEditorOverrides,
                          const QStringList& standaloneOverrides);

    int launchMode_ = Standalone;
    QString hostApplicationName_;
    QString launcherPath_;
};

// Short name of a running process for display ("LR" for a Lightroom process);
// empty when the process is unknown. Linux reports no application version, so
// none is appended.
QString hostDisplayName(int processId);
// The same for a process already looked at.
QString hostDisplayName(const LaunchingProcess& process);

// Keeps a window that does not belong to a standalone launch from being
// minimised: clears the minimise button hint of the top-level widget that owns
// the native window. Unknown windows are left alone.
void removeMiniaturizeButton(WId window);
