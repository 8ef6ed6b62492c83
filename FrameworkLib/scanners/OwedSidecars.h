#pragma once

#include "DBQuery.h"
#include "MediaList.h"

#include <QObject>

class DBQueryWatcher;

// The sidecars the catalog says are owed: files with an item whose state is
// newer than its sidecar (its edit time after the sidecar's time), which a
// kill, a crash or a full disk kept from being written. The catalog commits
// an item's edit time with each change the user makes, the sidecar's time
// once the sidecar is in place, and for a file that has none yet the epoch
// as its sidecar's time once a change of it waits for one (SidecarWriter),
// so the owed ones are known however a run ended; a file never changed has
// no sidecar time and owes nothing. Read once, answered on the thread the
// object lives in; photographs that are not there (a disk not mounted) are
// left for a later start.
class OwedSidecars : public QObject
{
    Q_OBJECT

public:
    explicit OwedSidecars(QObject* parent = nullptr);

    // Starts the read; false (and nothing found) when the catalog is not open.
    bool start();

    // Stops the read where it is, telling nothing: neither signal comes
    // after this, and the catalog still owes what it would have found.
    void letGo();

    // The statement: the master id, the folder and the file name of each
    // file owed its sidecar.
    static QString statement();

signals:
    // The master item of each file owed, with its id and file path only, to
    // be looked up in the media items pool.
    void found(MediaList items);
    // The read failed or was cancelled (told in the log): nothing is found
    // in this run.
    void abandoned();

private slots:
    void onRows(const QVector<QList<QVariant>> rows);
    void onEnd();

private:
    DBQuery query_;
    DBQueryWatcher* watcher_ = nullptr;
    MediaList items_;
    int missing_ = 0;
    // Rows without an id or a file name.
    int unreadable_ = 0;
    bool ended_ = false;
};
