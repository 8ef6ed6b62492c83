/*
 * Reads profile files into memory under one size limit, then either parses them or writes them out
 * again. read and copyInto share readCapped, so both refuse the same oversized files. copyInto
 * first settles that the target lies directly in the folder, and only then reads the source or
 * creates anything.
 */
#include "CameraProfileFile.h"

#include "CheckedSaveFile.h"
#include "DcpFile.h"
#include "DngCameraProfile.h"
#include "LogToConsole.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace CameraProfileFile {

namespace {

bool readCapped(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > kMaximumBytes) {
        LogToConsole(QStringLiteral("[Warning] - camera profile \"%1\" is larger than %2 bytes: not read")
                         .arg(path)
                         .arg(kMaximumBytes));
        return false;
    }
    // Asks for one byte past the cap: a file that grew after the size check comes back as 67108865
    // bytes and is refused instead of being cut short.
    bytes = file.read(kMaximumBytes + 1);
    return bytes.size() <= kMaximumBytes;
}

} // namespace

bool read(const QString& path, DngCameraProfile& profile)
{
    QByteArray bytes;
    if (!readCapped(path, bytes))
        return false;
    return DcpFile::parse(std::vector<uint8_t>(bytes.cbegin(), bytes.cend()), profile);
}

bool isBareFileName(const QString& fileName)
{
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")
        || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'))
        || fileName.contains(QChar(0)))
        return false;
    return true;
}

bool copyInto(const QString& source, const QString& folder, const QString& fileName)
{
    if (!isBareFileName(fileName)) {
        LogToConsole(QStringLiteral("[Warning] - camera profile name \"%1\" is not a bare file name: not written")
                         .arg(fileName));
        return false;
    }
    const QString root = QDir(folder).absolutePath();
    const QString target = QDir(root).absoluteFilePath(fileName);
    // Compares the paths as text, so the folder need not exist yet; mkpath runs later.
    if (QFileInfo(target).absolutePath() != root)
        return false;
    QByteArray bytes;
    if (!readCapped(source, bytes) || !QDir().mkpath(root))
        return false;
    CheckedSaveFile out(target);
    // A short write returns before commit, the step that puts the new file in place.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}

} // namespace CameraProfileFile
