#include "BFXmpPathInfo.h"

#include "FileTypes.h"
#include "FolderEntryListing.h"
#include "ProductFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVarLengthArray>
#include <QVector>

#include <algorithm>

#include <sys/stat.h>

namespace {

const QString kMigrationFolder = QStringLiteral("lumivaneMigration");
const QString kMigrationSuffix = QStringLiteral("lumivaneMigration.xmp");
const QString kXmpSuffix = QStringLiteral("xmp");

// The company folder under which a kind's sidecars lie.
QString companyFolderOf(int version)
{
    if (version == BFXmpPathInfo::XmpMigrationCurrent)
        return companyFolderName(-1);
    if (version < 0)
        return companyFolderName(4);
    return companyFolderName(version);
}

bool isMajorVersion(int version)
{
    return version >= BFXmpPathInfo::XmpVersion1 && version <= BFXmpPathInfo::XmpCurrentVersion;
}

bool isUnderCompanyFolder(int version)
{
    return version == BFXmpPathInfo::XmpMigrationCurrent || version == BFXmpPathInfo::XmpMigrationFormer ||
           isMajorVersion(version);
}

// The company folders the candidates below them lie under, each spelt and
// encoded once for the process: every file's sidecar look-up asks for them.
struct CompanyFolders
{
    static constexpr int kVersions = BFXmpPathInfo::XmpCurrentVersion + 2;

    QVector<QString> names;
    QVector<QByteArray> encoded;
    // The index into names of each kind from -1 (migration, former) up.
    int slotOf[kVersions] = {};

    CompanyFolders()
    {
        for (int version = BFXmpPathInfo::XmpMigrationFormer; version <= BFXmpPathInfo::XmpCurrentVersion; ++version) {
            const QString name = companyFolderOf(version);
            int slot = names.indexOf(name);
            if (slot < 0) {
                slot = names.size();
                names << name;
                encoded << QFile::encodeName(name);
            }
            slotOf[version - BFXmpPathInfo::XmpMigrationFormer] = slot;
        }
    }
};

const CompanyFolders& companyFolders()
{
    static const CompanyFolders folders;
    return folders;
}

// A plain lstat, without QFileInfo's caching object around each look. A
// link is neither a sidecar nor a sidecar folder: sidecars are read from
// regular files only, so a link planted under a sidecar's name (to another
// file of the user's) is never read.
bool hasType(const QString& path, mode_t type)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && (info.st_mode & S_IFMT) == type;
}

// Whether `folder` (absolute, without a trailing '/') is the sidecar folder
// of a major version: its name is that version's product name and its
// parent's name that version's company folder.
bool isSomeVersionFolder(const QString& folder)
{
    const QFileInfo info(folder);
    const QString name = info.fileName();
    const QString parentName = QFileInfo(info.path()).fileName();
    for (int v = BFXmpPathInfo::XmpVersion1; v <= BFXmpPathInfo::XmpCurrentVersion; ++v) {
        if (name == productNameForVersion(v) && parentName == companyFolderName(v))
            return true;
    }
    return false;
}

// Whether the folder's parent is a company folder (the current name or the
// former one, in any case): a version folder's place.
bool isInCompanyFolder(const QString& folder)
{
    const QString parentName = QFileInfo(QFileInfo(folder).path()).fileName();
    return parentName.compare(companyFolderName(-1), Qt::CaseInsensitive) == 0
        || parentName.compare(companyFolderName(4), Qt::CaseInsensitive) == 0;
}

// The running version's sidecar folder relative to the image folder,
// without a trailing '/'.
QString currentVersionTail()
{
    const int version = productMajorVersion();
    return QDir::cleanPath(companyFolderName(version) + QLatin1Char('/') + productNameForVersion(version));
}

} // namespace

BFXmpPathInfo::BFXmpPathInfo(const FilePathString& mediaPath)
    : xmpPath_(mediaPath)
    , mediaPath_(mediaPath)
{
    const QString& folder = mediaPath.folder();
    // Names directly in the media file's folder are answered by one listing
    // of it where it can answer; every other name takes its own stat.
    const FolderEntryListing* listing = FolderEntryListing::forFolder(folder);
    const auto inFolderHasType = [&](const QString& name, const QByteArray& encoded, mode_t type) {
        if (listing) {
            const FolderEntryListing::Answer answer = listing->hasType(encoded, type);
            if (answer != FolderEntryListing::AskTheFileSystem)
                return answer == FolderEntryListing::Yes;
        }
        return hasType(folder + name, type);
    };
    // Most folders hold neither company folder: one look at each spares the
    // stat of every candidate beneath a missing one.
    const CompanyFolders& companies = companyFolders();
    // Per company folder: -1 not looked at yet, else whether it is there.
    QVarLengthArray<int, 4> present(companies.names.size());
    std::fill(present.begin(), present.end(), -1);
    const auto companyFolderPresent = [&](BFXmpVersion version) {
        const int slot = companies.slotOf[version - XmpMigrationFormer];
        if (present[slot] < 0)
            present[slot] = inFolderHasType(companies.names[slot], companies.encoded[slot], S_IFDIR) ? 1 : 0;
        return present[slot] == 1;
    };
    FilePathString found;
    BFXmpVersion foundVersion = XmpNone;
    walkCandidates(
        mediaPath, [&](BFXmpVersion version) { return !isUnderCompanyFolder(version) || companyFolderPresent(version); },
        [&](const FilePathString& candidate, BFXmpVersion version) {
            const bool regular = candidate.folder() == folder
                ? inFolderHasType(candidate.fileName(), QFile::encodeName(candidate.fileName()), S_IFREG)
                : hasType(candidate.toString(), S_IFREG);
            if (!regular)
                return true;
            found = candidate;
            foundVersion = version;
            return false;
        });
    if (foundVersion != XmpNone)
        setXmpPath(found.toString(), foundVersion);
}

void BFXmpPathInfo::setXmpPath(const QString& path, BFXmpVersion version)
{
    version_ = version;
    xmpPath_ = version == XmpNone ? mediaPath_ : FilePathString(QDir::cleanPath(path));
}

bool BFXmpPathInfo::isProductKind(BFXmpVersion version)
{
    return version == XmpFileName || isMajorVersion(version);
}

void BFXmpPathInfo::forEachXmpPath(const FilePathString& mediaPath, const Visitor& visitor)
{
    walkCandidates(mediaPath, [](BFXmpVersion) { return true; }, visitor);
}

void BFXmpPathInfo::forEachXmpPath(const FilePathString& mediaPath, const std::function<bool(BFXmpVersion)>& wanted,
                                   const Visitor& visitor)
{
    walkCandidates(mediaPath, wanted, visitor);
}

void BFXmpPathInfo::walkCandidates(const FilePathString& mediaPath, const std::function<bool(BFXmpVersion)>& wanted,
                                   const Visitor& visitor)
{
    static const BFXmpVersion kOrder[] = {XmpVersion7,         XmpVersion6,        XmpVersion5, XmpVersion4,
                                          XmpVersion3,         XmpVersion2,        XmpVersion1, XmpMigrationCurrent,
                                          XmpMigrationFormer,  XmpFileName};
    for (BFXmpVersion version : kOrder) {
        if (wanted(version) && !visitor(xmpPathForVersion(mediaPath, version), version))
            return;
    }
    // Last, only for raw, HEIF and unknown files: raw tools write IMG.xmp
    // beside IMG.CR2, and that sidecar describes the raw's pixels, never a
    // JPEG's, TIFF's or video's of the same name.
    if (takesBaseNameSidecar(fileTypeForPath(mediaPath.fileName())) && wanted(XmpBaseName))
        visitor(xmpPathForVersion(mediaPath, XmpBaseName), XmpBaseName);
}

FilePathString BFXmpPathInfo::xmpPathForVersion(const FilePathString& mediaPath, BFXmpVersion version)
{
    const QString& folder = mediaPath.folder();
    const QString& name = mediaPath.fileName();
    switch (version) {
    case XmpFileName:
        return FilePathString(toFolderPath(folder), name + QLatin1Char('.') + kXmpSuffix);
    case XmpBaseName:
        return FilePathString(toFolderPath(folder), mediaPath.baseName() + QLatin1Char('.') + kXmpSuffix);
    case XmpMigrationCurrent:
    case XmpMigrationFormer:
        return FilePathString(toFolderPath(folder + companyFolderOf(version) + QLatin1Char('/') + kMigrationFolder),
                              name + QLatin1Char('.') + kMigrationSuffix);
    default:
        break;
    }
    if (!isMajorVersion(version))
        return FilePathString();
    return FilePathString(toFolderPath(folder + versionFolder(version)),
                          name + QLatin1Char('.') + xmpExtensionForVersion(version));
}

QString BFXmpPathInfo::xmpExtensionForVersion(BFXmpVersion version)
{
    switch (version) {
    case XmpFileName:
    case XmpBaseName:
        return kXmpSuffix;
    case XmpMigrationCurrent:
    case XmpMigrationFormer:
        return kMigrationSuffix;
    case XmpNone:
        return QString();
    default:
        break;
    }
    QString key = settingsApplicationNameForVersion(version);
    if (version == XmpVersion1)
        key.chop(1);
    return key;
}

QString BFXmpPathInfo::versionFolder(int majorVersion)
{
    return toFolderPath(companyFolderOf(majorVersion) + QLatin1Char('/') + productNameForVersion(majorVersion));
}

QString BFXmpPathInfo::userFolderOf(const QString& sidecarFolder)
{
    const QString folder = QDir::cleanPath(QFileInfo(sidecarFolder).absoluteFilePath());
    if (isSomeVersionFolder(folder))
        return QFileInfo(QFileInfo(folder).path()).path();
    return folder;
}

QString BFXmpPathInfo::mediaPathForSidecar(const QString& sidecarPath)
{
    if (fileTypeForPath(sidecarPath) != 0)
        return sidecarPath;

    const QFileInfo info(sidecarPath);
    const QString folder = info.absolutePath();
    const QString mediaName = info.completeBaseName();
    const QString beside = QDir::cleanPath(folder + QLatin1Char('/') + mediaName);
    if (fileTypeForPath(beside) != 0) {
        // A version folder lies in a company folder; a media file in the
        // sidecar's own folder shows that folder is the user's.
        if (isInCompanyFolder(folder) && !hasType(beside, S_IFREG)) {
            const QString imageFolder = QFileInfo(QFileInfo(folder).path()).path();
            return QDir::cleanPath(imageFolder + QLatin1Char('/') + mediaName);
        }
        return beside;
    }

    // A base-name sidecar belongs to the raw or HEIF file of that base name
    // (in any case), the first the file system lists; a JPEG, TIFF or video
    // of the name never takes it. Names are compared in code, not as a name
    // filter, which would read brackets and stars in the name as wildcards.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString& entry : entries) {
        if (FilePathString(entry).baseName().compare(mediaName, Qt::CaseInsensitive) == 0
            && isRawOrHeifType(fileTypeForPath(entry)))
            return QDir::cleanPath(folder + QLatin1Char('/') + entry);
    }
    return sidecarPath;
}

bool BFXmpPathInfo::isRawOrHeifType(int fileType)
{
    return fileType == 1 || fileType == 2 || fileType == 10;
}

bool BFXmpPathInfo::takesBaseNameSidecar(int fileType)
{
    return fileType == 0 || isRawOrHeifType(fileType);
}

bool BFXmpPathInfo::yieldsBaseNameSidecar(int fileType)
{
    return !takesBaseNameSidecar(fileType);
}

bool BFXmpPathInfo::isInCurrentVersionFolder(const FilePathString& path)
{
    const QString subject =
        QDir::cleanPath(path.extension().isEmpty() ? path.toString() : path.folder());
    const QString tail = currentVersionTail();
    return subject == tail || subject.endsWith(QLatin1Char('/') + tail);
}

bool BFXmpPathInfo::isSidecarPath(const FilePathString& path)
{
    const QString extension = path.extension();
    if (extension.compare(QLatin1String("xmp"), Qt::CaseInsensitive) == 0)
        return true;
    return extension.compare(xmpExtensionForVersion(XmpCurrentVersion), Qt::CaseInsensitive) == 0
        && isInCurrentVersionFolder(path);
}

bool BFXmpPathInfo::isCurrentVersionFolder(const QFileInfo& info)
{
    if (!info.isDir())
        return false;
    const int version = productMajorVersion();
    return info.fileName() == productNameForVersion(version) &&
           QFileInfo(info.absolutePath()).fileName() == companyFolderName(version);
}
