#pragma once

#include "MediaFile.h"

#include <QDateTime>
#include <QMetaType>
#include <QUuid>

// One request to read a media file into a fresh catalog item. The file's
// path identifies the request; a request whose media file has no file name is
// the empty request.
struct MediaFileScanRequest
{
    // What the reconciler wants done with a successful scan.
    enum Resolution : qint32 {
        Fill = 0,          // a new item for a file not yet in the catalog
        ContentChanged = 1, // the file's content changed
        SidecarChanged = 2, // only the sidecar changed
        Rescan = 3,        // an item asked to be read again
        OnDemand = 4,      // somebody waits for this scan
    };

    // Why the media-file scanner could not scan a file.
    enum Failure : qint32 {
        FailStopping = 0, // the scanner thread is stopping
        FailNoName = 1,   // the media file has no file name
        FailLocked = 2,   // the file's folder is locked
        FailMissing = 3,  // no readable file at the path
        FailNullHash = 4, // the read gave the file no content hash
    };

    // When the file was last looked at for the stability test; null when no
    // test applies.
    QDateTime testTime;
    // The file size seen at testTime; -1 skips the stability test.
    qint64 recordedSize = -1;
    // Milliseconds that must still pass before the file counts as stable.
    qint64 delayMs = 0;
    MediaFile mediaFile;
    // The id to give the item; null asks for a new random one.
    QUuid itemId;
    qint32 resolution = Fill;
    // Set while the scan is in flight when its result is no longer wanted.
    bool canceled = false;

    bool isEmpty() const { return mediaFile.path().fileName().isNull(); }
};

Q_DECLARE_METATYPE(MediaFileScanRequest)
