#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Opens files one after the other in another application, about a second
// apart so that the application receives one file at a time, then deletes
// itself. Create one per request without a parent, call launch and forget it;
// it must live on the main thread.
//
// The application is an executable (a path, or a name looked up on PATH) or
// a ".desktop" file; each file is handed to it as a program argument, never
// through a shell. The started application is detached: it keeps running
// when this program ends.
class AppLauncher : public QObject
{
    Q_OBJECT
public:
    explicit AppLauncher(QObject* parent = nullptr);

    // Ignored while a launch is under way or when `files` is empty.
    void launch(const QString& application, const QStringList& files);

    // Milliseconds between two starts (1000 by default).
    void setLaunchDelay(int milliseconds) { launchDelay = milliseconds; }

    // A new launcher, on the main thread, for the files; returns at once.
    // False when there are no files or the application is missing.
    static bool openEach(const QString& application, const QStringList& files);

    // The absolute path of the application; empty when it cannot be found.
    static QString resolveApplication(const QString& application);

signals:
    // One file was handed to the application (started true) or could not be;
    // for the tests, which follow a launch by it.
    void fileLaunched(const QString& file, bool started);

protected slots:
    void launchNext();

private:
    void startFile(const QString& file);

    QString application;
    QStringList pendingFiles;
    int launchDelay = 1000;
};
