#pragma once

#include <QObject>
#include <QUuid>

#include <functional>

class QWidget;

// What the browser's item models and the file commands ask of the program
// while a window lives: the questions of the file commands (conflicts,
// naming, bulk rename, stopping the window's folder monitoring before a bulk
// rename) and the message boxes over the window, the window's tips and the
// file manager's file operations. The destructor takes them
// all back.
class BrowserServices : public QObject
{
    Q_OBJECT

public:
    BrowserServices(QWidget* window, std::function<void(const QString&)> tipShower,
                    std::function<void()> stopFolderMonitoring = {});
    ~BrowserServices() override;

    // Told of every rename of an item's file that renamed it, with the
    // file's path before and after (the window's undo records it). Set
    // before install.
    using RenameRecorder = std::function<void(const QUuid& item, const QString& from, const QString& to)>;
    void setRenameRecorder(RenameRecorder recorder) { m_renameRecorder = std::move(recorder); }

    void install();
    void remove();
    bool isInstalled() const { return m_installed; }

private:
    QWidget* m_window;
    RenameRecorder m_renameRecorder;
    std::function<void(const QString&)> m_tipShower;
    std::function<void()> m_stopFolderMonitoring;
    bool m_installed = false;
};
