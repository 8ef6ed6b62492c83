#pragma once

#include <QString>
#include <QStringList>
#include <QThread>

// What the folder tree needs of the thread that lists folders: requests by
// path and depth, answered with the names of each folder's direct
// subfolders. The folder scanner thread implements it.
class AbstractFolderScanner : public QThread
{
    Q_OBJECT

public:
    using QThread::QThread;

    // Lists the folder and `depth` levels below it. A request still pending
    // for the same path keeps the larger depth. Any thread.
    virtual void scanFolder(const QString& folder, int depth) = 0;
    // Asks the thread to end; the owner then waits for it.
    virtual void stop() = 0;

signals:
    void scanned(const QString& folder, const QStringList& subfolders);
};
