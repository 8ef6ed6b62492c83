#pragma once

#include <QObject>

#include <functional>
#include <memory>

class ExportProgress;
class FileConflictDispositionCallback;
class FileManager;
class NotificationManager;
class WindowPresets;
class QWidget;

// What the application's exporter asks of the window while it lives: the
// export dialog over its presets, the naming prompt, warnings, the conflict
// question, the watermark lookup and one export progress, which tells the
// file manager's minder when an export runs. Installed and removed as a
// whole; the destructor removes what is still installed.
class WindowExportServices : public QObject
{
    Q_OBJECT

public:
    WindowExportServices(QWidget* window, WindowPresets* presets, NotificationManager* notifications,
                         FileManager* fileManager);
    ~WindowExportServices() override;

    // False (and nothing installed) when the application has no exporter.
    bool install();
    void remove();
    // Runs as an export from the dialog starts, never for a cancelled one
    // (the window stops its folder monitor there).
    void setBeforeRun(std::function<void()> beforeRun) { m_beforeRun = std::move(beforeRun); }
    const std::function<void()>& beforeRun() const { return m_beforeRun; }
    // Runs once as that export's run ends (the window starts again the
    // folder monitor it stopped).
    void setAfterRun(std::function<void()> afterRun) { m_afterRun = std::move(afterRun); }
    // Made the first time an export needs it; kept for the window's life.
    std::shared_ptr<ExportProgress> exportProgress();

private:
    QWidget* m_window;
    WindowPresets* m_presets;
    NotificationManager* m_notifications;
    FileManager* m_fileManager;
    bool m_installed = false;
    std::shared_ptr<ExportProgress> m_progress;
    std::unique_ptr<FileConflictDispositionCallback> m_conflicts;
    std::function<void()> m_beforeRun;
    std::function<void()> m_afterRun;
};
