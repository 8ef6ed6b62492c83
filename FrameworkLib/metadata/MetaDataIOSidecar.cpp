// Writing sidecars: the file-system side of MetaDataIO.
#include "MetaDataIO.h"
#include "XmpEncodeLock.h"

#include "BFXmpPathInfo.h"
#include "ExifEasyAccess.h"
#include "FileSystemWatcher.h"
#include "LogToConsole.h"
#include "OutputFileClaim.h"
#include "PathLock.h"
#include "ScopedSignalHandler.h"
#include "StaleOutputTemporaries.h"
#include "XmpNamespaceUris.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include <sys/stat.h>
#include <unistd.h>
#include <signal.h>

namespace {

constexpr int kAttempts = 5;
constexpr unsigned long kRetrySleepMs = 500;
// How long a writer waits for another writer of the same sidecar.
constexpr int kTempLockWaitMs = 30000;
// The smallest ISO speed that the 16-bit Exif tag cannot carry.
constexpr float kJumboIso = 65536.0f;
const char* const kJumboIsoKey = "Xmp.brackenfoldlumivane.jumboISO";

void log(const QString& message)
{
    LogToConsole(QStringLiteral("CreateSideCarFromMetadata: ") + message);
}

// The ISO speed as printed from Exif when it is one that Exif cannot hold.
bool jumboIso(const Exiv2::ExifData& exif, float& iso)
{
    if (exif.empty())
        return false;
    const auto it = ExifEasyAccess::isoSpeed(exif);
    if (it == exif.end() || it->size() == 0)
        return false;
    bool ok = false;
    iso = QString::fromStdString(it->print(&exif)).trimmed().toFloat(&ok);
    return ok && std::isfinite(iso) && iso >= kJumboIso;
}

// A step of building the packet that failed, with the line that names it.
struct SidecarPacketFailure
{
    QString message;
};

// Exiv2 0.27 hands its sources and images out as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// The XMP packet of a sidecar holding the source's metadata.
std::string sidecarPacket(const MetaDataIO::ImagePtr& source, const QString& tempPath)
{
    Exiv2::BasicIo::AutoPtr io(new Exiv2::MemIo);
    Exiv2::Image::AutoPtr image = Exiv2::newXmpInstance(io, true);
    if (!image.get())
        throw SidecarPacketFailure { QStringLiteral("can't create Exiv xmp instance on %1").arg(tempPath) };
    if (source && source->good()) {
        try {
            image->setMetadata(*source);
        } catch (const Exiv2::AnyError& error) {
            log(QStringLiteral("exception thrown for %1: code %2: %3")
                    .arg(tempPath)
                    .arg(error.code())
                    .arg(QString::fromStdString(error.what())));
        }
        float iso = 0.0f;
        if (jumboIso(source->exifData(), iso))
            image->xmpData()[kJumboIsoKey] = QString::number(double(iso), 'g', 15).toStdString();
    }
    {
        const XmpEncodeLock encoding;
        ScopedSignalHandler guard(SIGSEGV);
        if (!guard.run([&] { image->writeMetadata(); })) {
            // Left unfreed, as freeing it could fault again.
            (void)image.release();
            throw SidecarPacketFailure { QStringLiteral("writing the packet for %1 ended by a memory fault inside Exiv2")
                                             .arg(tempPath) };
        }
    }
    if (!image->good())
        throw SidecarPacketFailure { QStringLiteral("sidecar_image not loaded") };
    Exiv2::BasicIo& written = image->io();
    written.open();
    const Exiv2::DataBuf bytes = written.read(long(written.size()));
    written.close();
    std::string packet =
        XmpNamespaceUris::withReadersForm(std::string(reinterpret_cast<const char*>(bytes.pData_), size_t(bytes.size_)));
    // A file that is not empty, so that it never reads as a lost write.
    if (packet.empty())
        packet = "\n";
    return packet;
}
#pragma GCC diagnostic pop

// What an earlier version's write under the fixed name "<sidecar>.tmp" left
// when it was killed: ours (or a link someone put there) and in no one's
// way, since that name is no longer written.
void removeFixedNameLeftover(const QString& sidecarPath)
{
    const QByteArray leftover = QFile::encodeName(sidecarPath + QStringLiteral(".tmp"));
    struct stat info;
    if (::lstat(leftover.constData(), &info) != 0)
        return;
    if ((S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) || S_ISLNK(info.st_mode)) {
        if (::unlink(leftover.constData()) == 0)
            log(QStringLiteral("removed %1, left by a write that did not end").arg(QFile::decodeName(leftover)));
    }
}

QString failureText(int error)
{
    if (error == ELOOP)
        return QStringLiteral("a folder on the way is a link; nothing is written through it");
    if (error == ESTALE)
        return QStringLiteral("the temporary file was replaced by someone else");
    return QString::fromLocal8Bit(std::strerror(error));
}

// Errors a second try at once cannot mend (a full disk does not empty in
// a second, and a name too long or a folder's never becomes a file).
bool lasting(int error)
{
    return error == ELOOP || error == ENOTDIR || error == EACCES || error == EPERM || error == EROFS ||
           error == ENOSPC || error == EDQUOT || error == ENAMETOOLONG || error == EISDIR;
}

// The cause of this thread's last failed sidecar write.
thread_local int lastWriteError = 0;

} // namespace

int MetaDataIO::lastSidecarWriteError()
{
    return lastWriteError;
}

bool MetaDataIO::CreateSideCarFromMetadata(const ImagePtr& source, const QFileInfo& sidecar,
                                           const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher,
                                           const SidecarCommit& commit)
{
    lastWriteError = 0;
    const QString sidecarPath = sidecar.absoluteFilePath();
    if (watcher)
        watcher->willWriteSideCar(QFileInfo(sidecarPath));
    const bool sourceUsable = source && source->good();
    if (!sourceUsable && QFileInfo::exists(sidecarPath)) {
        // The sidecar holds the edit and whatever other programs wrote there.
        log(QStringLiteral("no metadata to write; %1 kept").arg(sidecarPath));
        return false;
    }

    // One writer at a time per sidecar in this process; other processes'
    // temporaries are fresh names of their own.
    const QString tempPath = sidecarPath + QStringLiteral(".tmp");
    PathLock tempLock(tempPath);
    if (!tempLock.tryLock(kTempLockWaitMs)) {
        log(QStringLiteral("another write of %1 does not end").arg(sidecarPath));
        return false;
    }
    std::string packet;
    try {
        packet = sidecarPacket(source, tempPath);
    } catch (const SidecarPacketFailure& failure) {
        log(failure.message);
        return false;
    } catch (const std::exception& error) {
        // The cause on a line of its own, for whoever reads the log.
        log(QStringLiteral("catch(...) with %1").arg(tempPath));
        log(QStringLiteral("%1").arg(QString::fromUtf8(error.what())));
        return false;
    } catch (...) {
        log(QStringLiteral("catch(...) with %1").arg(tempPath));
        return false;
    }

    // A fresh temporary of an unpredictable name beside the sidecar, made
    // exclusively in the program's own folders of the photo folder, which
    // are never taken through a link.
    const QString userFolder = BFXmpPathInfo::userFolderOf(sidecar.absolutePath());
    // No more readable by others than the photograph it describes.
    const QString photo = BFXmpPathInfo::mediaPathForSidecar(sidecarPath);
    std::unique_ptr<OutputFileClaim> claim;
    int error = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(kRetrySleepMs);
        // Missing folders of the user's are made as any would be.
        if (!QFileInfo(userFolder).isDir())
            QDir().mkpath(userFolder);
        claim = std::make_unique<OutputFileClaim>(sidecarPath, OutputFileClaim::Existing::Replace, userFolder, photo);
        if (claim->isOpen() && claim->write(packet.data(), qint64(packet.size())))
            break;
        error = claim->error();
        claim.reset();
        if (lasting(error))
            break;
    }
    if (!claim) {
        log(QStringLiteral("the sidecar %1 cannot be written: %2").arg(sidecarPath, failureText(error)));
        lastWriteError = error;
        return false;
    }
    removeFixedNameLeftover(sidecarPath);
    StaleOutputTemporaries::removeUnheldOnce(sidecar.absolutePath());

    // The rename replaces the old sidecar in one step.
    const auto swapIn = [&claim, &sidecarPath]() {
        bool renamed = !claim->commit().isEmpty();
        for (int attempt = 2; attempt <= kAttempts && !renamed && !lasting(claim->error()) &&
                              claim->error() != ESTALE;
             ++attempt) {
            log(QStringLiteral("retry %1 temp rename to %2").arg(attempt).arg(sidecarPath));
            QThread::msleep(kRetrySleepMs);
            renamed = !claim->commit().isEmpty();
        }
        if (!renamed) {
            log(QStringLiteral("the sidecar %1 was not put in place: %2").arg(sidecarPath, failureText(claim->error())));
            lastWriteError = claim->error();
        }
        return renamed;
    };
    const bool renamed = commit ? commit(swapIn) : swapIn();
    if (!renamed)
        return false;
    // The backup of earlier versions of this routine is no longer needed.
    QFile::remove(sidecarPath + QStringLiteral(".old"));
    if (watcher)
        watcher->didWriteSideCar(QFileInfo(sidecarPath));
    return true;
}
