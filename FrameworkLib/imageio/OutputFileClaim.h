#pragma once

#include <QSet>
#include <QString>

// Where a writer puts a new image file. The bytes go into a hidden
// temporary beside the destination, ".NAME.XXXXXX", which this object holds
// locked (flock) while it lives, and which becomes the destination in one
// step once complete: the destination name never shows a half-written file.
//
// A claim that keeps existing files takes the destination name only when
// nothing is there at the moment of the commit (no check-then-write gap),
// else the next free "NAME (n).EXT": a writer never replaces a file that
// someone else made meanwhile, another run of the program included. A claim
// that replaces renames over the destination and keeps its permissions.
//
// The temporary is made exclusively under a fresh random name, and every
// step works through descriptors of the folder and of the temporary: a link
// someone else puts under the temporary's or the destination's name (in a
// folder other local users may write in) is never written through, and a
// temporary that was swapped for something else is never renamed into place.
//
// The temporary is removed on every way out but a commit. Before it is made,
// the stale temporaries of earlier, killed writes in the folder are removed
// (StaleOutputTemporaries). One object per write, on one thread.
class OutputFileClaim
{
public:
    enum class Existing { Keep, Replace };

    // ownFoldersBelow, when given, is a folder of the user's above the
    // destination's folder: the folders between them are the program's own
    // (the sidecar folder inside a photo folder), made when missing and never
    // taken through a link (OwnFolders). Otherwise the destination's folder
    // is reached without another user's link in a shared folder
    // (SharedFolderLinks).
    //
    // describes, when given, is the photograph the file describes or copies:
    // the file is made no more readable by others than it (a 0600 photo's
    // sidecar is 0600 too, whatever the umask or the file replaced), and
    // private when the photograph cannot be looked at.
    OutputFileClaim(const QString& destination, Existing existing, const QString& ownFoldersBelow = QString(),
                    const QString& describes = QString());
    ~OutputFileClaim();
    OutputFileClaim(const OutputFileClaim&) = delete;
    OutputFileClaim& operator=(const OutputFileClaim&) = delete;

    // Whether the temporary was made.
    bool isOpen() const { return fd_ >= 0; }
    // The temporary's name in its folder; empty when it could not be made.
    const QString& temporaryPath() const { return temporary_; }
    // A path that opens the temporary itself, whatever its name leads to by
    // then (/proc/self/fd/N), for writers that open it by name (libtiff,
    // Exiv2); empty when it could not be made.
    QString descriptorPath() const;

    // Appends the bytes to the temporary; false on any short write.
    bool write(const char* data, qint64 size);
    // Writes the bytes over what the temporary holds from offset on, for a
    // writer that knows its file's head only once the rest is written; the
    // appending goes on where it was.
    bool writeAt(qint64 offset, const char* data, qint64 size);

    // Puts the temporary's data on disk and gives it its final name: the
    // path it now has, or empty on failure (the temporary is then removed
    // with the object, and nothing under the destination names changed).
    QString commit();

    // The errno of the last failure; 0 while there was none. ELOOP when the
    // folder is reached through a link where the program's own folders lie,
    // ESTALE when the temporary's name no longer leads to the temporary.
    int error() const { return error_; }
    // Whether the last failure was a refusal to write there (permissions, a
    // read-only file system) rather than, say, a missing folder.
    bool wasRefused() const;

    // The temporary name of a destination's file name with the six
    // characters given, cut so that it stays a legal name: the destination's
    // extension is kept, so that StaleOutputTemporaries can recognise it.
    static QString temporaryName(const QString& fileName, const QString& suffix);

private:
    // Appends the bytes, or writes them from offset on when that is not -1.
    bool writeBytes(const char* data, qint64 size, qint64 offset);
    bool openFolder(const QString& ownFoldersBelow);
    bool open();
    // Whether the temporary's name (or another name in the folder) still
    // leads to the file this object wrote.
    bool temporaryIsOurs() const;
    bool nameIsOurs(const QByteArray& name) const;
    // After the rename: whether the final name holds this object's file.
    bool placedIsOurs(const QString& target);
    bool moveWithoutReplacing(const QString& targetName, bool& taken);
    // Keeps errno of the step that just failed; true when another file holds the name.
    bool nameTaken(bool& taken);

    QString destination_;
    Existing existing_;
    QString temporary_;
    QByteArray temporaryName_;
    // The permission bits of the group and others the file may have.
    unsigned othersMay_ = 0077;
    int folderFd_ = -1;
    int fd_ = -1;
    int error_ = 0;
    bool committed_ = false;
};
