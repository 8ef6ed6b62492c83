#pragma once

#include "BFImageBuffer.h"
#include "FilePathString.h"
#include "MediaItem.h"
#include "ReadImageOptions.h"
#include "VirtualMediaItem.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

class QFileInfo;

namespace Brackenfold {
class FileSystemWatcher;
}

namespace Exiv2 {
class ExifData;
class Image;
class IptcData;
class XmpData;
}

class BFXmpPathInfo;

// Opening files and bytes for their Exif, IPTC and XMP metadata through
// Exiv2, reading them into catalog items, and reading the previews that
// files carry. Exiv2 errors never reach the caller: a file that cannot be
// opened, parsed or is not good after reading gives an empty result.

class MetaDataIO
{
public:
    using ImagePtr = std::unique_ptr<Exiv2::Image>;

    // Reads everything the catalog keeps of one media file into the item:
    // hash, kind, validity, sidecar state, size and orientation, capture
    // data, texts, rating, label, keywords and edit, from the sidecar the
    // path info found or the image itself. Sidecar values win over the
    // image's own. 1 when read and supported, else 0; the item holds what
    // was read either way. A sidecar that cannot be read gives way to the
    // image file, and the path info then says so (XmpNone). Never throws.
    int PushMetaData(VirtualMediaItem& item, BFXmpPathInfo& info);
    // With the path info of the item's media file.
    int PushMetaData(VirtualMediaItem& item);
    int PushMetaData(const MediaItemPtr& item);
    int PushMetaData(const MediaItemPtr& item, BFXmpPathInfo& info);

    // The Exiv2 image of the file at path with its metadata read; null on
    // any failure, and for anything but a non-empty regular file (sidecars
    // up to 64 MB and within the bounds of XmpPropertyCount). An image's XMP
    // packet over those bounds, or one that does not parse, is left out and
    // the rest read. Uses no state of an object; safe on any thread.
    static ImagePtr OpenExiv(const QString& path);
    // What OpenExiv refused or left out, for callers that must say so.
    struct OpenNotes
    {
        // The file is refused for a bound on its size or its XMP: reading
        // it again gives the same. Not logged when the notes are asked for.
        QString refusal;
        // The file opened without its XMP packet, which is too large to
        // read or does not parse; logged once for each version of the file.
        QString xmpLeftOut;
    };
    static ImagePtr OpenExiv(const QString& path, OpenNotes* notes);
    // Why OpenExiv gives null for the file at path, in words; empty when
    // there is no file at path or it is of a kind Exiv2 does not know, which
    // so carries no metadata this program reads.
    static QString WhyNotOpened(const QString& path);
    // Why the XMP packet of an opened image gave no data, with the metadata
    // library's reason ("its XMP packet does not parse (XMP Toolkit error
    // ...)"); empty when it parsed or there is none.
    static QString WhyXmpUnread(const Exiv2::Image& image);
    // Whether OpenExiv reads the file at path in blocks (files on network
    // and removable volumes, unless the user switched that off).
    static bool ReadsInBlocks(const QString& path);

    // The content hash sidecars record: a name-based (SHA-1) UUID of "1",
    // the file size and either the whole file (below 641 bytes) or five
    // 128-byte samples spread over it. A file that cannot be read hashes its
    // path instead. Reproduced byte for byte across versions.
    static QUuid ComputeImageHash(const QString& path);
    // The same hash of a whole file held in memory.
    static QUuid ComputeImageHash(const unsigned char* data, qint64 size);
    // The image hash recorded in the metadata's own XMP ("image_hash");
    // null when there is none or image is null.
    static QUuid ReadImageHash(const Exiv2::Image* image);

    // Decodes the smallest embedded preview of the file that has the image's
    // proportions and is big enough for the requested size (4 times its
    // sides must reach the request; a small request may take the only
    // preview). TIFF previews only with request.allowTiffPreview. The result
    // is upright unless keepStoredOrientation is set; it is marked as from
    // thumbnail data. False when no preview qualifies or it cannot be
    // decoded; image is then untouched.
    bool readEmbeddedPreview(const QString& path, BFImageBufferPtr& image, const ReadImageOptions& request);

    // Puts a new XMP sidecar holding the source's metadata (its Exif and IPTC
    // as their XMP forms) in place at the sidecar's path: the packet goes to
    // a fresh hidden temporary beside it (OutputFileClaim), is flushed to
    // disk and renamed over the sidecar, so the file there is always either
    // the old sidecar or the new one, and a link under either name is never
    // written through. Missing folders are made; the program's own folders
    // in the photo folder are never taken through a link. What killed writes
    // of this sidecar left is removed. An ISO speed of 65536 or more, which Exif
    // cannot hold, is added as the own property "jumboISO". A source that is
    // empty or not good never replaces an existing sidecar. The watcher (may
    // be null) hears of the write before and after it. False on any failure,
    // with a log line; the file at the path is then unchanged. Safe on any
    // thread; writers of one path in this process take turns.
    //
    // commit, when given, runs the final step (swapIn, which renames the new
    // sidecar into place) so that a sidecar writer can refuse it for a path
    // it has locked; it answers whether the sidecar was put in place.
    using SidecarCommit = std::function<bool(const std::function<bool()>& swapIn)>;
    static bool CreateSideCarFromMetadata(const ImagePtr& source, const QFileInfo& sidecar,
                                          const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher,
                                          const SidecarCommit& commit = SidecarCommit());
    // The errno of the calling thread's last CreateSideCarFromMetadata that
    // failed in the file system (ENOSPC on a full disk), 0 after one that
    // succeeded or failed otherwise.
    static int lastSidecarWriteError();

    // What WriteItemSideCar reports.
    enum SideCarWriteStatus {
        SideCarWritten = 0,
        // An exception other than an Exiv2 error; nothing written.
        SideCarFailed = 1,
        SideCarNoMediaFile = 2,
        SideCarNullId = 3,
        // The item's file validity is not clean, or its size unknown.
        SideCarNotEligible = 4,
        // The existing sidecar cannot be opened for reading (its
        // permissions), or a damaged one could not be moved aside: it is
        // left as it is.
        SideCarUnreadable = 5,
        // No metadata to start from, an Exiv2 error, or the write did not
        // succeed in four tries; the sidecar on disk is unchanged.
        SideCarNotWritten = 6,
        // No file can have the sidecar's name: it is longer than its disk
        // allows, or a folder has it. Given up at once: no try would do.
        SideCarCannotExist = 7,
    };
    // What a sidecar write met that its caller may have to tell the user.
    struct SideCarReport
    {
        // The errno of the step that failed (EACCES for a sidecar that
        // cannot be read, ENOSPC, ENAMETOOLONG, EISDIR); 0 without one.
        int error = 0;
        // The file that failed: the sidecar that cannot be read, or the
        // name no file can have.
        QString file;
        // A damaged sidecar, which no read could take, was moved aside to
        // this path before the new one was written in its place.
        QString setAsideAs;
    };

    // Composes the item's XMP sidecar from its catalog state over the
    // metadata that exists for its file (its sidecar, else the image file)
    // and puts it at destinationPath: the edit and its history, rating,
    // label, flag, names and texts, contact and copyright, capture times,
    // lens and camera, white point and neutral, keywords and collections,
    // crop, orientation and size, and the virtual copies. Properties of
    // other programs are kept. Never throws.
    //
    // The catalog's state is what is written, whatever the sidecar there
    // holds: one that cannot be read for its permissions is left as it is
    // (SideCarUnreadable); one that opens but reads as no sidecar (damaged)
    // is moved aside under its backup name (SidecarBackup) when it is the
    // destination itself, and left as it is otherwise, and the new one is
    // composed over the image file's metadata. The report, when given, says
    // what of this the caller may have to tell.
    static int WriteItemSideCar(const VirtualMediaItem& item, const QString& destinationPath,
                                const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher,
                                const SidecarCommit& commit = SidecarCommit(), SideCarReport* report = nullptr);
    // The same at the item's own sidecar path (SideCarWritePath).
    static int WriteSideCar(const VirtualMediaItem& item,
                            const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher,
                            const SidecarCommit& commit = SidecarCommit(), SideCarReport* report = nullptr);
    // The sidecar of a private copy of the item, without virtual copies.
    static int WriteSideCarFromItemData(const MediaItemPtr& itemData,
                                        const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher);
    // The sidecar of the running version for the item's media file.
    static FilePathString SideCarWritePath(const MediaItem& item);
    // False when the file does not exist (image untouched); otherwise opens
    // it into *image, when given, and answers whether that gave an image.
    static bool OpenExivIfExists(const QFileInfo& file, ImagePtr* image);

    // Callers that turn the image upright themselves keep the preview as stored.
    bool keepStoredOrientation() const { return keepStoredOrientation_; }
    void setKeepStoredOrientation(bool keep) { keepStoredOrientation_ = keep; }

    // Asked during the long steps of a read (the keywords): once it answers
    // true the read ends early and its item is to be thrown away.
    void setStopCheck(std::function<bool()> stopped) { stopped_ = std::move(stopped); }

private:
    bool keepStoredOrientation_ = false;
    std::function<bool()> stopped_;
};

// The Exiv2 image of a complete image file held in memory, metadata read;
// null for no bytes, an unknown format, an Exiv2 error, an image that is not
// good or a sidecar over a bound. XMP is left out as OpenExiv leaves it out,
// and named with the file's name; a refused file of that name and size is
// read through its own mapping rather than a copy of the bytes.
MetaDataIO::ImagePtr OpenExivFromMemory(const unsigned char* data, long size, const QString& name = QString());

// Add to `to` the entries of `from` whose key `to` lacks, in order; entries
// already in `to` are never replaced. A key held several times in `from`
// adds only its first entry.
void addMissingIptc(const Exiv2::IptcData& from, Exiv2::IptcData& to);
void addMissingXmp(const Exiv2::XmpData& from, Exiv2::XmpData& to);
void addMissingExif(const Exiv2::ExifData& from, Exiv2::ExifData& to);
