/*
 * Gives Exiv2 an in-memory view of an image in which the given masks have replaced some bytes. The
 * bytes come from a private mapping watched by MappedFileGuard, or from a heap copy; either way
 * they are gathered in a Bytes, masked, and only then handed to the MaskedImageIo that keeps them
 * for as long as Exiv2 reads. forFile checks the masked result again, and forFileRead adds a size
 * check to that.
 */
#include "MaskedImageIo.h"

#include "LogToConsole.h"
#include "MappedFileGuard.h"
#include "WholeFileRead.h"

#include <QFile>

#include <cstring>
#include <limits>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Exiv2 0.27 hands its sources out as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

MaskedImageIo::MaskedImageIo(Bytes bytes)
    : Exiv2::MemIo(bytes.data, long(bytes.size))
    , bytes_(std::move(bytes))
{
}

MaskedImageIo::~MaskedImageIo()
{
    if (bytes_.mapped) {
        // The slot is given up before the unmapping: afterwards the system may reuse the
        // addresses, and a fault in an unrelated mapping would be taken for this one's.
        MappedFileGuard::release(bytes_.guardSlot);
        ::munmap(bytes_.data, bytes_.size);
    }
}

Exiv2::BasicIo::AutoPtr MaskedImageIo::forFile(const QString& path, const QVector<EmbeddedXmp::Mask>& masks)
{
    Exiv2::BasicIo::AutoPtr io = opened(path, masks);
    // A file rewritten since it was checked has packets its masks miss.
    if (io.get() && EmbeddedXmp::check(io->mmap(), qint64(io->size())).refused())
        return Exiv2::BasicIo::AutoPtr();
    return io;
}

Exiv2::BasicIo::AutoPtr MaskedImageIo::opened(const QString& path, const QVector<EmbeddedXmp::Mask>& masks)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Exiv2::BasicIo::AutoPtr();
    struct stat status {};
    Bytes bytes;
    // Type and size come from the open descriptor, so they describe the very file that is mapped
    // or copied below, even if the path is renamed meanwhile. The upper limit is there because
    // MemIo takes its size as a long.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        quint64(status.st_size) <= quint64(std::numeric_limits<long>::max())) {
        bytes.size = size_t(status.st_size);
        // Private and writable: a write copies its page and never reaches
        // the file.
        void* mapping = ::mmap(nullptr, bytes.size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
        if (mapping != MAP_FAILED) {
            // An unwatched mapping is not used, as a file cut shorter could then end the process;
            // -1 leads to the copy instead.
            bytes.guardSlot = MappedFileGuard::watch(mapping, bytes.size);
            if (bytes.guardSlot >= 0) {
                bytes.data = static_cast<unsigned char*>(mapping);
                bytes.mapped = true;
            } else {
                ::munmap(mapping, bytes.size);
            }
        }
        // With every guard taken, or on a file system that maps nothing, the
        // file is copied, unless the copy would take gigabytes.
        if (!bytes.data && bytes.size > kLargestCopy) {
            LogToConsole(QStringLiteral("[Warning] - the metadata of %1 is not read: its XMP is refused, and the "
                                        "file cannot be mapped and at %2 MB is too large to copy")
                             .arg(path)
                             .arg(bytes.size / (1024 * 1024)));
        } else if (!bytes.data) {
            // With nothrow, a lack of memory gives null and ends in the warning below rather than
            // in an exception that would skip the close.
            bytes.copy.reset(new (std::nothrow) unsigned char[bytes.size]);
            if (bytes.copy && WholeFileRead::into(fd, bytes.copy.get(), bytes.size))
                bytes.data = bytes.copy.get();
            else
                LogToConsole(QStringLiteral("[Warning] - the metadata of %1 is not read: its XMP is refused, and the "
                                            "file can be neither mapped nor copied")
                                 .arg(path));
        }
    }
    ::close(fd);
    // Closing the descriptor does not end the mapping. Data is still null here if the file was
    // unsuitable or neither way of getting its bytes worked.
    if (!bytes.data)
        return Exiv2::BasicIo::AutoPtr();
    apply(masks, bytes);
    return Exiv2::BasicIo::AutoPtr(new MaskedImageIo(std::move(bytes)));
}

Exiv2::BasicIo::AutoPtr MaskedImageIo::forFileRead(const QString& path, size_t size,
                                                   const QVector<EmbeddedXmp::Mask>& masks)
{
    Exiv2::BasicIo::AutoPtr io = forFile(path, masks);
    // The masks were made for bytes of exactly this size, so a file that has grown or shrunk since
    // cannot stand in for them.
    if (!io.get() || io->size() != size)
        return Exiv2::BasicIo::AutoPtr();
    return io;
}

Exiv2::BasicIo::AutoPtr MaskedImageIo::forBytes(const unsigned char* data, size_t size,
                                                const QVector<EmbeddedXmp::Mask>& masks)
{
    Bytes bytes;
    if (!data || size == 0 || size > size_t(std::numeric_limits<long>::max()))
        return Exiv2::BasicIo::AutoPtr();
    bytes.copy.reset(new (std::nothrow) unsigned char[size]);
    if (!bytes.copy)
        return Exiv2::BasicIo::AutoPtr();
    // The caller's bytes are const and stay as they are; the masks go into the copy, which also
    // outlives the caller's buffer.
    std::memcpy(bytes.copy.get(), data, size);
    bytes.data = bytes.copy.get();
    bytes.size = size;
    apply(masks, bytes);
    // Moving the Bytes hands over the heap buffer without relocating it, so data still points to
    // its start.
    return Exiv2::BasicIo::AutoPtr(new MaskedImageIo(std::move(bytes)));
}

bool MaskedImageIo::wasCutShort() const
{
    // A heap copy cannot be cut, so it answers false.
    return bytes_.mapped && MappedFileGuard::wasCut(bytes_.guardSlot);
}

void MaskedImageIo::apply(const QVector<EmbeddedXmp::Mask>& masks, Bytes& bytes)
{
    for (const EmbeddedXmp::Mask& mask : masks) {
        // A mask is written whole or not at all: 20 bytes at offset 100 need a size of at least
        // 120. The sign is tested before the cast, which would turn a negative offset into a huge
        // one.
        if (mask.offset >= 0 && quint64(mask.offset) + quint64(mask.bytes.size()) <= bytes.size)
            std::memcpy(bytes.data + mask.offset, mask.bytes.constData(), size_t(mask.bytes.size()));
    }
}
#pragma GCC diagnostic pop
