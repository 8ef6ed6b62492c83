#pragma once

#include "FilePathString.h"

#include <QString>

#include <functional>

class QFileInfo;

// Where the XMP sidecar of a media file may lie and what it may be called.
// Built from a media file, the object looks once for the first sidecar that
// exists, in the fixed order of forEachXmpPath, and remembers it: the
// metadata read path is that sidecar, or the media file itself when there is
// none. Names directly in the media file's folder are looked up in the
// thread's listing of that folder where the listing answers as a stat would
// (FolderEntryListing). A plain value; build and use it on any thread.
//
// The candidates, F being the media file's folder, N its name, B its name up
// to the last '.':
//   7..1  F<company>/<product of the version>/N.<product key>
//   0     F"Lumivane Software"/lumivaneMigration/N.lumivaneMigration.xmp
//   -1    F"Brackenfold"/lumivaneMigration/N.lumivaneMigration.xmp
//   -2    FN.xmp
//   -3    FB.xmp (so FN.xmp wins over it), only for raw, HEIF and unknown
//         files: a JPEG, TIFF, PNG, DNG, video or PSD never reads it
// Path tests compare whole path elements, with the case the file system
// uses: "Lumivane Software" and "lumivane software" are two folders.
class BFXmpPathInfo
{
public:
    enum BFXmpVersion : qint32 {
        XmpNone = -10,
        XmpBaseName = -3,
        XmpFileName = -2,
        XmpMigrationFormer = -1,
        XmpMigrationCurrent = 0,
        XmpVersion1 = 1,
        XmpVersion2 = 2,
        XmpVersion3 = 3,
        XmpVersion4 = 4,
        XmpVersion5 = 5,
        XmpVersion6 = 6,
        XmpVersion7 = 7,
        XmpCurrentVersion = XmpVersion7,
    };

    // Called with each candidate and its kind; returns false to stop the walk.
    using Visitor = std::function<bool(const FilePathString& candidate, BFXmpVersion version)>;

    BFXmpPathInfo() = default;
    // Looks for the sidecar of the media file: the first candidate that is a
    // regular file (a folder, a pipe or a link of that name is no sidecar,
    // nor is a candidate below a company folder that is a link).
    explicit BFXmpPathInfo(const FilePathString& mediaPath);

    BFXmpVersion version() const { return version_; }
    // The sidecar found, cleaned; the media path when there is none.
    const FilePathString& xmpPath() const { return xmpPath_; }
    const FilePathString& mediaPath() const { return mediaPath_; }

    // Replaces the read path and its kind; XmpNone puts the object back into
    // the no-sidecar state whatever the path.
    void setXmpPath(const QString& path, BFXmpVersion version);

    // The file the item's metadata is read from.
    QString metadataReadPath() const { return xmpPath_.toString(); }
    bool IsFromAnyXmp() const { return version_ != XmpNone; }
    // A sidecar that belongs to its media file alone: a file-name sidecar or
    // one of the product's own.
    bool isProductSidecar() const { return isProductKind(version_); }
    static bool isProductKind(BFXmpVersion version);

    // Every candidate in the order they are tried; touches no file.
    static void forEachXmpPath(const FilePathString& mediaPath, const Visitor& visitor);
    // The same walk over the kinds `wanted` lets through; the others' paths
    // are never made.
    static void forEachXmpPath(const FilePathString& mediaPath, const std::function<bool(BFXmpVersion)>& wanted,
                               const Visitor& visitor);
    // The candidate of one kind; empty for XmpNone and unused values.
    static FilePathString xmpPathForVersion(const FilePathString& mediaPath, BFXmpVersion version);
    // The suffix of one kind, without the leading '.'.
    static QString xmpExtensionForVersion(BFXmpVersion version);
    // The folder of a major version relative to the media file's folder,
    // ending in '/': "Lumivane Software/Lumivane X5/".
    static QString versionFolder(int majorVersion);
    // The media file a sidecar belongs to; the path itself when it is a
    // media file or when no media file can be found.
    static QString mediaPathForSidecar(const QString& sidecarPath);
    // Whether a file of this type is offered the base-name sidecar: raw,
    // HEIF and unknown files. The others (JPEG, TIFF, PNG, host image, DNG,
    // video, PSD) yield it: it was written for a raw's pixels.
    static bool takesBaseNameSidecar(int fileType);
    static bool yieldsBaseNameSidecar(int fileType);
    static bool isRawOrHeifType(int fileType);
    // Whether the file lies in (or, without an extension, is) the running
    // version's sidecar folder "Lumivane Software/Lumivane X7".
    static bool isInCurrentVersionFolder(const FilePathString& path);
    // Whether the file is a sidecar the catalog follows: any ".xmp", or the
    // running version's own kind inside its sidecar folder.
    static bool isSidecarPath(const FilePathString& path);
    // Whether the entry is the running version's sidecar folder.
    static bool isCurrentVersionFolder(const QFileInfo& info);
    // The folder of the user's that a folder sidecars are written into lies
    // in: the image folder for a version's own sidecar folder (whose two
    // levels are the program's own), else the folder itself.
    static QString userFolderOf(const QString& sidecarFolder);

private:
    // The walk of forEachXmpPath over the kinds `wanted` lets through.
    static void walkCandidates(const FilePathString& mediaPath, const std::function<bool(BFXmpVersion)>& wanted,
                               const Visitor& visitor);

    BFXmpVersion version_ = XmpNone;
    FilePathString xmpPath_;
    FilePathString mediaPath_;
};
