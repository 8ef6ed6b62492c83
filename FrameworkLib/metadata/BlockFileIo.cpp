/*
 * Serves a file to Exiv2 from a memory buffer of the file's full length that is filled block by
 * block. The length is taken once at construction; open reserves the buffer, read asks fetch for
 * the blocks under the wanted bytes, and fetch has getDataByRange load those still missing. The
 * buffer and its block flags outlive close, so opening again reads nothing twice. Changes go
 * through replaceFile, called by write for a whole source and by munmap for bytes edited in place;
 * it writes the file first and then makes the buffer match.
 */
#include "BlockFileIo.h"

#include "CheckedSaveFile.h"

#include <QByteArray>
#include <QFile>

#include <exiv2/error.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

const char kScheme[] = "blockfile://";

long statLength(const std::string& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return -1;
    return long(status.st_size);
}

// Text without the scheme is taken whole as an encoded path. The scheme's length leaves out the
// terminating zero that sizeof counts.
std::string decodedPath(const std::string& url)
{
    const size_t schemeLength = sizeof(kScheme) - 1;
    const std::string encoded = url.compare(0, schemeLength, kScheme) == 0 ? url.substr(schemeLength) : url;
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(encoded)).toStdString();
}

// Closes the file on every path.
struct FileCloser {
    std::FILE* file;
    ~FileCloser()
    {
        if (file)
            std::fclose(file);
    }
};

} // namespace

// length_ is computed from path_, so path_ must stay declared before it in the class. A block size
// below 1 becomes 1, because the block arithmetic divides by it.
BlockFileIo::BlockFileIo(const std::string& url, long blockSize)
    : url_(url)
    , path_(decodedPath(url))
    , blockSize_(std::max(1L, blockSize))
    , length_(statLength(path_))
{
}

BlockFileIo::~BlockFileIo() = default;

// A space becomes %20 and a percent sign %25, so decodedPath gets back the same bytes.
std::string BlockFileIo::urlForPath(const QString& path)
{
    const QByteArray encoded = path.toUtf8().toPercentEncoding(QByteArray(":/"));
    return std::string(kScheme) + (encoded.isNull() ? std::string() : encoded.toStdString());
}

int BlockFileIo::open()
{
    if (length_ < 0)
        throw Exiv2::Error(Exiv2::kerErrorMessage, "the file length is unknown or the file doesn't exist");
    if (length_ == 0)
        throw Exiv2::Error(Exiv2::kerErrorMessage, "the file length is 0");
    if (!data_) {
        // Not touched until blocks arrive, so a large file costs little; one
        // too large even to reserve is a file this source cannot read.
        try {
            data_.reset(new Exiv2::byte[size_t(length_)]);
            // Rounds up so that a partial last block counts: 2500 bytes in blocks of 1024 give
            // (2500 + 1023) / 1024 = 3 flags.
            fetched_.assign(size_t((length_ + blockSize_ - 1) / blockSize_), false);
        } catch (const std::bad_alloc&) {
            data_.reset();
            fetched_.clear();
            throw Exiv2::Error(Exiv2::kerErrorMessage, "the file is too large to read in blocks");
        }
    }
    position_ = 0;
    eof_ = false;
    open_ = true;
    return 0;
}

int BlockFileIo::close()
{
    // A writeable mapping is written back first, and a failure there becomes the result of close.
    const int result = writeableMapping_ ? munmap() : 0;
    position_ = 0;
    eof_ = false;
    open_ = false;
    return result;
}

void BlockFileIo::getDataByRange(long lowBlock, long highBlock)
{
    if (lowBlock < 0 || highBlock < 0 || !data_)
        return;
    FileCloser file{std::fopen(path_.c_str(), "rb")};
    if (!file.file)
        return;
    // Both ends are byte offsets, included in the range and held inside the file. With 2500 bytes
    // and blocks of 1024, blocks 1 to 2 give 1024 to 2499, which is 1476 bytes.
    const long start = std::min(lowBlock * blockSize_, length_ - 1);
    const long end = std::min((highBlock + 1) * blockSize_ - 1, length_ - 1);
    ++rangeReads_;
    if (std::fseek(file.file, start, SEEK_SET) != 0)
        throw Exiv2::Error(Exiv2::kerCallFailed, path_, std::strerror(errno), "getDataByRange");
    const size_t count = size_t(end - start + 1);
    if (std::fread(data_.get() + start, 1, count, file.file) != count)
        throw Exiv2::Error(Exiv2::kerCallFailed, path_, "short read", "getDataByRange");
    // Flags are set only after the full read, so blocks whose read threw stay missing and are
    // asked for again next time.
    for (long block = lowBlock; block <= highBlock && size_t(block) < fetched_.size(); ++block)
        fetched_[size_t(block)] = true;
}

void BlockFileIo::fetch(long from, long count)
{
    if (count <= 0 || fetched_.empty())
        return;
    // Bytes 1000 to 1099 touch blocks 0 and 1 when a block has 1024 bytes.
    const long first = from / blockSize_;
    const long last = std::min((from + count - 1) / blockSize_, long(fetched_.size()) - 1);
    long lowMissing = -1;
    long highMissing = -1;
    for (long block = first; block <= last; ++block) {
        if (fetched_[size_t(block)])
            continue;
        if (lowMissing < 0)
            lowMissing = block;
        highMissing = block;
    }
    if (lowMissing < 0)
        return;
    // One read spans the first to the last missing block, including blocks between them that are
    // already in memory.
    getDataByRange(lowMissing, highMissing);
    // A file that can no longer be opened gives no blocks; its bytes in
    // memory are then not the file's and must not reach the parser.
    for (long block = lowMissing; block <= highMissing; ++block) {
        if (!fetched_[size_t(block)])
            throw Exiv2::Error(Exiv2::kerCallFailed, path_, "the file cannot be opened", "getDataByRange");
    }
}

void BlockFileIo::fetchAll()
{
    if (length_ > 0 && (data_ || open() == 0))
        fetch(0, length_);
}

long BlockFileIo::write(const Exiv2::byte*, long)
{
    // Metadata reach the file through transfer; single writes are not kept.
    return 0;
}

long BlockFileIo::write(Exiv2::BasicIo& src)
{
    if (src.open() != 0)
        return 0;
    const long count = long(src.size());
    Exiv2::DataBuf bytes = src.read(count);
    src.close();
    // A source that gives fewer bytes than its size leaves the file untouched.
    if (bytes.size_ != count)
        return 0;
    replaceFile(bytes.pData_, count);
    return count;
}

void BlockFileIo::transfer(Exiv2::BasicIo& src)
{
    if (write(src) != long(src.size()))
        throw Exiv2::Error(Exiv2::kerCallFailed, path_, "could not write", "writeRemote");
}

void BlockFileIo::replaceFile(const Exiv2::byte* bytes, long count)
{
    CheckedSaveFile file(QFile::decodeName(QByteArray::fromStdString(path_)));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes), count) != count || !file.commit())
        throw Exiv2::Error(Exiv2::kerCallFailed, path_, "could not write", "writeRemote");
    // munmap passes data_ itself as bytes, so the copy must exist before the old buffer is
    // released. This comes after the commit: if writing fails, the buffer and length stay as they
    // were.
    std::unique_ptr<Exiv2::byte[]> copy(new Exiv2::byte[size_t(std::max(1L, count))]);
    std::memcpy(copy.get(), bytes, size_t(count));
    data_ = std::move(copy);
    length_ = count;
    fetched_.assign(size_t((length_ + blockSize_ - 1) / blockSize_), true);
    position_ = std::min(position_, length_);
}

int BlockFileIo::putb(Exiv2::byte)
{
    return EOF;
}

Exiv2::DataBuf BlockFileIo::read(long rcount)
{
    Exiv2::DataBuf buffer(std::max(0L, rcount));
    const long count = read(buffer.pData_, rcount);
    // The buffer was sized for the request; its size drops to what was really read, 0 at the end
    // of the file.
    buffer.size_ = count;
    return buffer;
}

long BlockFileIo::read(Exiv2::byte* buf, long rcount)
{
    if (!data_ || rcount <= 0)
        return 0;
    if (position_ >= length_) {
        eof_ = true;
        return 0;
    }
    const long count = std::min(rcount, length_ - position_);
    // Must come before the copy, since unfetched parts of the buffer hold no file content.
    fetch(position_, count);
    std::memcpy(buf, data_.get() + position_, size_t(count));
    position_ += count;
    if (count < rcount)
        eof_ = true;
    return count;
}

int BlockFileIo::getb()
{
    Exiv2::byte value = 0;
    // A byte comes back as 0 to 255, so the value 255 is not mistaken for EOF.
    return read(&value, 1) == 1 ? int(value) : EOF;
}

int BlockFileIo::seek(long offset, Position pos)
{
    int64_t target = offset;
    if (pos == cur)
        target += position_;
    else if (pos == end)
        target += length_;
    // A target before the start is refused and the position stays where it was.
    if (target < 0)
        return 1;
    position_ = long(target);
    // Standing exactly at the end is not yet end of file; the next read sets the flag.
    eof_ = position_ > length_;
    return 0;
}

Exiv2::byte* BlockFileIo::mmap(bool isWriteable)
{
    // The caller gets a bare pointer and may look anywhere, so the whole file must be in memory
    // first.
    fetchAll();
    // A later read-only mapping must not cancel the write-back owed to an earlier writeable one.
    writeableMapping_ = writeableMapping_ || isWriteable;
    return data_.get();
}

int BlockFileIo::munmap()
{
    // The parser may have changed the mapped bytes in place. Called from
    // closers in destructors too: reports, never throws.
    if (writeableMapping_ && data_) {
        // Cleared before writing, so that a failed write is not tried again by a following close.
        writeableMapping_ = false;
        try {
            replaceFile(data_.get(), length_);
        } catch (const Exiv2::AnyError&) {
            return 1;
        }
    }
    return 0;
}

long BlockFileIo::tell() const
{
    return position_;
}

size_t BlockFileIo::size() const
{
    // The unknown length -1 would turn into a huge number as size_t.
    return length_ < 0 ? 0 : size_t(length_);
}

bool BlockFileIo::isopen() const
{
    return open_;
}

int BlockFileIo::error() const
{
    return 0;
}

bool BlockFileIo::eof() const
{
    return eof_;
}

std::string BlockFileIo::path() const
{
    return url_;
}
