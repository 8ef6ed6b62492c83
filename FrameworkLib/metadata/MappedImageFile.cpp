#include "MappedImageFile.h"

#include "MappedFileGuard.h"
#include "WholeFileRead.h"

#include <QFile>

#include <limits>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QDateTime utcTime(const struct statx_timestamp& time)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(time.tv_sec) * 1000 + qint64(time.tv_nsec) / 1000000, Qt::UTC);
}

// Each thread keeps the buffer of its last small read for the next: a scan
// reads file after file, and allocating afresh for each cost a tenth of the
// read's own work. A second file held at once on the thread gets its own.
struct SpareBuffer
{
    std::unique_ptr<unsigned char[]> bytes;
    size_t capacity = 0;
    bool inUse = false;
};
constexpr size_t kLargestSpare = 256 * 1024;

SpareBuffer& spare()
{
    thread_local SpareBuffer buffer;
    return buffer;
}

// A buffer of at least `size` bytes: the thread's kept one when it is free.
unsigned char* bufferFor(size_t size, std::unique_ptr<unsigned char[]>& own, bool& borrowed)
{
    SpareBuffer& kept = spare();
    if (size <= kLargestSpare && !kept.inUse) {
        if (kept.capacity < size) {
            kept.bytes.reset(new (std::nothrow) unsigned char[size]);
            kept.capacity = kept.bytes ? size : 0;
        }
        if (kept.bytes) {
            kept.inUse = true;
            borrowed = true;
            return kept.bytes.get();
        }
    }
    own.reset(new (std::nothrow) unsigned char[size]);
    return own.get();
}

void giveBack(std::unique_ptr<unsigned char[]>& own, bool& borrowed)
{
    if (borrowed)
        spare().inUse = false;
    borrowed = false;
    own.reset();
}

} // namespace

MappedImageFile::MappedImageFile(const QString& path)
{
    if (path.isEmpty())
        return;
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct statx status {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &status) == 0
        && S_ISREG(status.stx_mode) && status.stx_size > 0
        && status.stx_size <= quint64(std::numeric_limits<qint64>::max())) {
        const size_t size = size_t(status.stx_size);
        if (size <= kLargestRead) {
            unsigned char* buffer = bufferFor(size, read_, borrowed_);
            if (buffer && WholeFileRead::into(fd, buffer, size))
                data_ = buffer;
            else
                giveBack(read_, borrowed_);
        } else {
            void* mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapping != MAP_FAILED) {
                guardSlot_ = MappedFileGuard::watch(mapping, size);
                if (guardSlot_ >= 0) {
                    data_ = static_cast<unsigned char*>(mapping);
                    mapped_ = true;
                } else {
                    ::munmap(mapping, size);
                }
            }
        }
        if (data_) {
            size_ = qint64(size);
            lastModified_ = utcTime(status.stx_mtime);
            birthTime_ = (status.stx_mask & STATX_BTIME) ? utcTime(status.stx_btime) : lastModified_;
        }
    }
    ::close(fd);
}

MappedImageFile::~MappedImageFile()
{
    giveBack(read_, borrowed_);
    if (mapped_) {
        MappedFileGuard::release(guardSlot_);
        ::munmap(data_, size_t(size_));
    }
}

bool MappedImageFile::wasCutShort() const
{
    return mapped_ && MappedFileGuard::wasCut(guardSlot_);
}
