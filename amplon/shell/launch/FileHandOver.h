#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QSharedMemory;

namespace amplon {

// Images handed from a later start to the window already open: one shared
// segment per user and home, created by the first interactive run, which
// reads it every second. The segment holds a QStringList (QDataStream,
// default version) at its start and, in its last 8 bytes, the marker
// "AHnd" and the owning run's process id, so that a later start can tell
// a live window from a segment left behind by a run that crashed.
class FileHandOver
{
public:
    static constexpr int kSegmentSize = 0x100000;
    // The owner's marker and process id at the segment's end.
    static constexpr int kOwnerBytes = 8;

    // The segment's key for the user and the home folder (the process's own
    // when empty).
    static QString key(QString const& home = QString());

    // The running window's side: the segment, created, or taken over from a
    // run that is gone; null when a live run owns it already or it cannot
    // be made (the log says why).
    static std::unique_ptr<QSharedMemory> claim();

    // A later start's side: true once a live window owns the segment and
    // holds paths (made absolute) after any it has not read yet; false when
    // there is none, or the list would not fit: then this start opens them.
    static bool give(QStringList const& paths);

    // The paths waiting in segment, which is left holding an empty list.
    // False when it cannot be locked, or another run owns it now. A damaged
    // list is dropped with a log line.
    static bool take(QSharedMemory& segment, QStringList& paths);

    // Gives the segment up: later starts open their own window. Returns the
    // paths that came after the last take.
    static QStringList release(QSharedMemory& segment);

    // The list at the start of bytes, or false when it is damaged.
    static bool readList(QByteArray const& bytes, QStringList& paths);
};

} // namespace amplon
