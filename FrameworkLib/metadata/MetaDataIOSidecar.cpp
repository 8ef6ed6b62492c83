// Writing sidecars: the file-system side of MetaDataIO.
#include "MetaDataIO.h"

#include "ExifEasyAccess.h"
#include "FileSystemWatcher.h"
#include "LogToConsole.h"
#include "PathLock.h"
#include "XmpNamespaceUris.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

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

bool makeFolder(const QFileInfo& sidecar)
{
    const QString folder = sidecar.absolutePath();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(kRetrySleepMs);
        if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
            return true;
    }
    if (QFileInfo(folder).isDir())
        return true;
    log(QStringLiteral("Sorry metadata dir can't be created: %1").arg(folder));
    return false;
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

// Exiv2 0.27 hands its sources and images out as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// The XMP packet of a sidecar holding the source's metadata.
std::string sidecarPacket(const MetaDataIO::ImagePtr& source, const QString& tempPath)
{
    Exiv2::BasicIo::AutoPtr io(new Exiv2::MemIo);
    Exiv2::Image::AutoPtr image = Exiv2::newXmpInstance(io, true);
    if (!image.get())
        throw std::runtime_error("no XMP sidecar image");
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
    image->writeMetadata();
    if (!image->good())
        throw std::runtime_error("sidecar_image not loaded");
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

// Writes the bytes and makes sure they are on the disk before the rename.
bool writeDurably(const QString& path, const std::string& bytes, int& error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = int(file.error());
        return false;
    }
    const bool written = file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()) && file.flush() &&
                         ::fsync(file.handle()) == 0;
    error = int(file.error());
    file.close();
    return written;
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool renameOver(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

bool MetaDataIO::CreateSideCarFromMetadata(const ImagePtr& source, const QFileInfo& sidecar,
                                           const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher,
                                           const SidecarCommit& commit)
{
    const QString sidecarPath = sidecar.absoluteFilePath();
    if (watcher)
        watcher->willWriteSideCar(QFileInfo(sidecarPath));
    const bool sourceUsable = source && source->good();
    if (!sourceUsable && QFileInfo::exists(sidecarPath)) {
        // The sidecar holds the edit and whatever other programs wrote there.
        log(QStringLiteral("no metadata to write; %1 kept").arg(sidecarPath));
        return false;
    }
    if (!makeFolder(sidecar))
        return false;

    // One writer at a time per sidecar: a temporary file found afterwards
    // is a leftover of an interrupted write, never another writer's.
    const QString tempPath = sidecarPath + QStringLiteral(".tmp");
    PathLock tempLock(tempPath);
    if (!tempLock.tryLock(kTempLockWaitMs)) {
        log(QStringLiteral("another write of %1 does not end").arg(sidecarPath));
        return false;
    }
    if (QFileInfo::exists(tempPath) && !QFile::remove(tempPath)) {
        log(QStringLiteral("temp_path already exists and cannot be removed (%1)").arg(tempPath));
        return false;
    }

    std::string packet;
    try {
        packet = sidecarPacket(source, tempPath);
    } catch (const Exiv2::AnyError& error) {
        log(QStringLiteral("catch(...) with %1: %2").arg(tempPath, QString::fromStdString(error.what())));
        return false;
    } catch (const std::exception& error) {
        log(QStringLiteral("catch(...) with %1: %2").arg(tempPath, QString::fromUtf8(error.what())));
        return false;
    } catch (...) {
        log(QStringLiteral("catch(...) with %1").arg(tempPath));
        return false;
    }

    int error = 0;
    bool created = false;
    for (int attempt = 0; attempt < kAttempts && !created; ++attempt) {
        if (attempt > 0)
            QThread::msleep(kRetrySleepMs);
        created = writeDurably(tempPath, packet, error);
    }
    if (!created) {
        QFile::remove(tempPath);
        log(QStringLiteral("Can't create temp xmp file %1 failed with QFileDevice error number %2")
                .arg(tempPath)
                .arg(error));
        return false;
    }

    // The rename replaces the old sidecar in one step.
    const auto swapIn = [&tempPath, &sidecarPath]() {
        bool renamed = renameOver(tempPath, sidecarPath);
        for (int attempt = 2; attempt <= kAttempts && !renamed; ++attempt) {
            log(QStringLiteral("retry %1 temp rename to %2").arg(attempt).arg(sidecarPath));
            QThread::msleep(kRetrySleepMs);
            renamed = renameOver(tempPath, sidecarPath);
        }
        return renamed;
    };
    const bool renamed = commit ? commit(swapIn) : swapIn();
    if (!renamed) {
        QFile::remove(tempPath);
        return false;
    }
    syncFolder(sidecar.absolutePath());
    // The backup of earlier versions of this routine is no longer needed.
    QFile::remove(sidecarPath + QStringLiteral(".old"));
    if (watcher)
        watcher->didWriteSideCar(QFileInfo(sidecarPath));
    return true;
}
