#pragma once

#include "Banner.h"

#include <functional>

class GPUManager;
class LvPushButton;
class QMenu;
class QPushButton;

// A debug strip for the GPU compute engine: devices and their algorithms
// switched on and off, the GPU options, the media cache's memory emptied,
// the system trace; with "Debug/GPUBannerToolSet1" also the render thread
// count, the preview-and-export-only switch and the debug console.
class GPUBanner : public Banner
{
    Q_OBJECT

public:
    explicit GPUBanner(GPUManager* manager);
    // The same with a debug submenu (the Debug menu's "Rendering") reachable
    // from the strip, at its end; none for a null menu.
    GPUBanner(GPUManager* manager, QMenu* menu);

    // The GPU options dialog, run modally for the manager; until the
    // preferences provide one, "Options" says it is missing.
    static void setOptionsDialog(std::function<void(GPUManager*)> run);

    QString devicesText() const;
    QMenu* devicesMenu() const { return devicesMenu_; }
    QMenu* algorithmsMenu() const { return algorithmsMenu_; }

public slots:
    void syncControls();
    void onDeviceTriggered(bool checked);
    void onAlgorithmTriggered(bool checked);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void addToolSet();
    void showRenderScope(bool onlyPreviewAndExport);

    GPUManager* manager_;
    LvPushButton* devicesButton_;
    QMenu* devicesMenu_;
    LvPushButton* algorithmsButton_;
    QMenu* algorithmsMenu_;
    QPushButton* renderScope_ = nullptr;
};
