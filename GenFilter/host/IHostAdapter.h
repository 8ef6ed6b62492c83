#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>

#include "IntRect.h"

// The application's one view of whoever launched it: the user (standalone), a
// photo-library host that hands over files (external editor) or a host image
// editor's filter plug-in that started the program as its server. Created once
// by the application object before any window and kept for the whole run.
// Lives on the main thread; the read-only queries may be called from render
// threads.
class IHostAdapter : public QObject
{
    Q_OBJECT

public:
    // Values of launchMode().
    enum LaunchMode
    {
        Undetermined = 0,
        Standalone = 1,
        ExternalEditor = 2,
        PluginServer = 3
    };

    explicit IHostAdapter(QObject* parent = nullptr);
    ~IHostAdapter() override;

    // Host colours: colour model (0 = RGB) and red, green, blue and alpha as
    // 16-bit components. An adapter with nothing to report leaves them as the
    // caller set them.
    virtual void foregroundColor(int& colorModel, uint16_t& c0, uint16_t& c1, uint16_t& c2, uint16_t& c3) = 0;
    virtual void backgroundColor(int& colorModel, uint16_t& c0, uint16_t& c1, uint16_t& c2, uint16_t& c3) = 0;
    virtual bool outputOnNewLayerAvailable() = 0;
    virtual bool maskFromLayerTransparency() = 0;
    virtual bool wholeAreaSelected() = 0;
    virtual bool selectionMatchesLayer();
    virtual bool isStandalone() = 0;
    virtual QString hostApplicationName() = 0;
    virtual QString launcherPath();
    virtual QString launcherName();
    // The version text of the host application that runs the plug-in; empty
    // when the launch has no such host or the host did not tell it.
    virtual QString hostVersion();
    virtual bool launchedFromKnownLauncher(const QString& name);
    virtual bool hasParameterBlock() = 0;
    virtual bool inSmartLayer() = 0;
    virtual bool playedBackInAction() = 0;
    virtual bool selectionExists() = 0;
    // An empty rectangle means there is no host document.
    virtual IntRect documentArea();
    virtual bool applyingInNewLayer() = 0;
    virtual bool workRequested() = 0;
    // One of LaunchMode: 1 standalone, 2 external editor, 3 plug-in server.
    virtual int launchMode() = 0;

public slots:
    virtual void onOK() = 0;
    virtual void onCancel() = 0;
    // result is a BFResult code: 0 success, 1 aborted, -108 out of memory,
    // -1 any other failure.
    virtual void onFinishedRendering(int ImageID, int result) = 0;

signals:
    void exitApplication();
    void RenderFiles(QList<int> ids);
    void showUI();
    void hideUI();
    void ImagePyramidDone();
    void FilesRemoved(QList<int> ids);
};
