#include "FileHandOver.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSharedMemory>

#include <cerrno>
#include <cstring>

#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace amplon {

namespace {

constexpr char kOwnerMarker[4] = {'A', 'H', 'n', 'd'};
// The list must end before the owner's bytes.
constexpr int kListBytes = FileHandOver::kSegmentSize - FileHandOver::kOwnerBytes;

char* Data(QSharedMemory& segment)
{
    return static_cast<char*>(segment.data());
}

qint64 OwnerOf(QSharedMemory& segment)
{
    char const* tail = Data(segment) + kListBytes;
    if (std::memcmp(tail, kOwnerMarker, sizeof kOwnerMarker) != 0)
        return 0;
    quint32 pid = 0;
    std::memcpy(&pid, tail + sizeof kOwnerMarker, sizeof pid);
    return pid;
}

void SetOwner(QSharedMemory& segment, qint64 pid)
{
    char* tail = Data(segment) + kListBytes;
    if (pid <= 0)
    {
        std::memset(tail, 0, FileHandOver::kOwnerBytes);
        return;
    }
    quint32 const value = static_cast<quint32>(pid);
    std::memcpy(tail, kOwnerMarker, sizeof kOwnerMarker);
    std::memcpy(tail + sizeof kOwnerMarker, &value, sizeof value);
}

// Another process of this program that is still running: a segment left by
// a run that crashed, or whose id went to some other program, has none.
bool IsOtherLiveRun(qint64 pid)
{
    if (pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    QString const program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return !program.isEmpty() && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) == program;
}

QByteArray ListBytes(QStringList const& paths)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << paths;
    return bytes;
}

void WriteList(QSharedMemory& segment, QByteArray const& bytes)
{
    std::memcpy(Data(segment), bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Only a segment of this user's that nobody else may read or write is
// trusted: paths in it are opened, and saved beside, as the user.
bool IsPrivate(QSharedMemory const& segment)
{
    key_t const systemKey = ::ftok(QFile::encodeName(segment.nativeKey()).constData(), 'Q');
    int const id = systemKey == -1 ? -1 : ::shmget(systemKey, 0, 0);
    struct shmid_ds status;
    if (id == -1 || ::shmctl(id, IPC_STAT, &status) != 0)
        return false;
    return status.shm_perm.uid == ::getuid() && (status.shm_perm.mode & 077) == 0;
}

bool Usable(QSharedMemory const& segment)
{
    return segment.isAttached() && segment.size() >= FileHandOver::kSegmentSize && IsPrivate(segment);
}

} // namespace

QString FileHandOver::key(QString const& home)
{
    QString const folder = home.isEmpty() ? QDir::homePath() : home;
    QByteArray const digest = QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("amplon3-handover-%1-%2").arg(::getuid()).arg(QString::fromLatin1(digest.left(16)));
}

bool FileHandOver::readList(QByteArray const& bytes, QStringList& paths)
{
    paths.clear();
    QByteArray const list = bytes.left(kListBytes);
    QDataStream in(list);
    quint32 count = 0;
    in >> count;
    // Every entry takes at least its 4-byte length: a larger count is not a
    // list (and would ask for gigabytes before the first entry is read).
    if (in.status() != QDataStream::Ok || count > static_cast<quint32>(list.size() - 4) / 4)
        return false;
    in.device()->seek(0);
    QStringList read;
    in >> read;
    if (in.status() != QDataStream::Ok)
        return false;
    for (QString const& path : read)
        if (!path.isEmpty())
            paths.append(path);
    return true;
}

std::unique_ptr<QSharedMemory> FileHandOver::claim()
{
    auto segment = std::make_unique<QSharedMemory>(key());
    if (!segment->create(kSegmentSize) &&
        (segment->error() != QSharedMemory::AlreadyExists || !segment->attach()))
    {
        qWarning().noquote() << "Images of later starts cannot come to this window:" << segment->errorString();
        return nullptr;
    }
    if (!Usable(*segment))
    {
        qWarning().noquote() << "Images of later starts cannot come to this window: the segment" << segment->key()
                             << "is not this user's alone";
        return nullptr;
    }
    if (!segment->lock())
    {
        qWarning().noquote() << "Images of later starts cannot come to this window:" << segment->errorString();
        return nullptr;
    }
    bool const taken = IsOtherLiveRun(OwnerOf(*segment));
    if (!taken)
    {
        // A list left by a run that is gone was never opened: this window
        // starts with none.
        WriteList(*segment, ListBytes({}));
        SetOwner(*segment, QCoreApplication::applicationPid());
    }
    segment->unlock();
    if (taken)
        return nullptr;
    return segment;
}

bool FileHandOver::give(QStringList const& paths)
{
    QSharedMemory segment(key());
    if (!segment.attach() || !Usable(segment))
        return false;
    if (!segment.lock())
        return false;
    bool given = false;
    if (IsOtherLiveRun(OwnerOf(segment)))
    {
        QStringList list;
        // A damaged list is replaced by this start's.
        readList(QByteArray::fromRawData(Data(segment), kSegmentSize), list);
        for (QString const& path : paths)
            list.append(QFileInfo(path).absoluteFilePath());
        QByteArray const bytes = ListBytes(list);
        if (bytes.size() <= kListBytes)
        {
            WriteList(segment, bytes);
            given = true;
        }
        else
            qWarning() << "The images are too many to hand to the window already open:" << list.size();
    }
    segment.unlock();
    return given;
}

bool FileHandOver::take(QSharedMemory& segment, QStringList& paths)
{
    paths.clear();
    if (!Usable(segment) || !segment.lock())
        return false;
    if (OwnerOf(segment) != QCoreApplication::applicationPid())
    {
        segment.unlock();
        return false;
    }
    QByteArray bytes(Data(segment), kSegmentSize);
    if (!readList(bytes, paths))
        qWarning() << "A damaged list of images handed over by a later start was dropped";
    {
        // An empty list (its count, 0) over the start; the rest stays.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QStringList();
    }
    std::memcpy(Data(segment), bytes.constData(), kSegmentSize);
    segment.unlock();
    return true;
}

QStringList FileHandOver::release(QSharedMemory& segment)
{
    QStringList pending;
    if (!Usable(segment) || !segment.lock())
        return pending;
    if (OwnerOf(segment) == QCoreApplication::applicationPid())
    {
        readList(QByteArray::fromRawData(Data(segment), kSegmentSize), pending);
        WriteList(segment, ListBytes({}));
        SetOwner(segment, 0);
    }
    segment.unlock();
    return pending;
}

} // namespace amplon
