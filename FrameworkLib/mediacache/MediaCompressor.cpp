#include "MediaCompressor.h"

#include <QFile>

#include <cstdio>

#include "CompressedRasterForm.h"
#include "LogToConsole.h"
#include "OwnFile.h"
#include "ResourceLocker.h"

bool MediaCompressor::compress(const BFImageBufferPtr& raster)
{
    if (!raster)
        return false;
    ResourceLockGuard guard(this);
    QString error;
    QByteArray form = CompressedRasterForm::encode(*raster, &error);
    if (form.isEmpty()) {
        LogToConsole(QStringLiteral("MediaCompressor: could not compress a raster: %1").arg(error));
        return false;
    }
    setCompressedData(form);
    m_valid.store(true, std::memory_order_release);
    return true;
}

BFImageBufferPtr MediaCompressor::decompress()
{
    ResourceLockGuard guard(this);
    const QByteArray form = compressedData();
    if (form.isEmpty())
        return nullptr;
    QString error;
    BFImageBufferPtr raster = CompressedRasterForm::decode(form, &error);
    if (!raster) {
        m_valid.store(false, std::memory_order_release);
        LogToConsole(QStringLiteral("MediaCompressor: could not decompress a raster: %1").arg(error));
    }
    return raster;
}

WriteImageResult MediaCompressor::writeToDisk(const QString& path) const
{
    WriteImageResult result;
    const QByteArray form = compressedData();
    if (form.isEmpty())
        return result;
    ResourceLockGuard guard(path);
    // Renamed into place whole, but not synced: a cache file lost to a crash
    // reads as damaged and is rendered again, while a sync for each of a full
    // cache's thousands of files held the quit for seconds.
    // The path's lock keeps the part's name to one writer.
    const QString partPath = path + QStringLiteral(".part");
    QFile part(partPath);
    const bool written = OwnFile::openOrSetAside(part, QIODevice::WriteOnly | QIODevice::Truncate) && part.write(form) == form.size()
                         && part.flush();
    part.close();
    if (!written
        || std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partPath);
        result.fail(WriteImageFailReason::OutputFile);
        return result;
    }
    result.set(GenericResultCode::Succeeded);
    return result;
}

ReadImageResult MediaCompressor::readFromDisk(const QString& path)
{
    ReadImageResult result;
    setCompressedData(QByteArray());
    // A link or another user's file in the cache is no entry of its own.
    QFile file(path);
    if (!OwnFile::open(file, QIODevice::ReadOnly))
        return result;
    const qint64 expected = file.size();
    QByteArray form = file.readAll();
    if (file.error() != QFileDevice::NoError || form.size() != expected)
        return result;
    setCompressedData(form);
    m_valid.store(!form.isEmpty(), std::memory_order_release);
    result.set(GenericResultCode::Succeeded);
    return result;
}

QByteArray MediaCompressor::compressedData() const
{
    std::lock_guard<std::mutex> locker(m_formMutex);
    return m_form;
}

void MediaCompressor::setCompressedData(const QByteArray& form)
{
    std::lock_guard<std::mutex> locker(m_formMutex);
    m_form = form;
    // A form grown by a stream keeps up to twice its size allocated; the
    // budget counts only its size. One of its own size is kept as it is.
    if (m_form.capacity() > m_form.size())
        m_form.squeeze();
    m_size.store(uint64_t(form.size()), std::memory_order_release);
    if (form.isEmpty())
        m_valid.store(false, std::memory_order_release);
}
