#pragma once

#include <QString>

#include <exiv2/basicio.hpp>

#include <memory>
#include <string>
#include <vector>

// An Exiv2 input source for files on slow or removable volumes: the file is
// opened only for the time of one read, and only the blocks the metadata
// parser asks for are fetched; a fetched block is served from memory for
// the life of the source. Written metadata replace the file atomically
// (temporary file, then rename).
class BlockFileIo : public Exiv2::BasicIo
{
public:
    static constexpr long kBlockSize = 1024;

    // url is "blockfile://" and the percent-encoded absolute path.
    BlockFileIo(const std::string& url, long blockSize);
    ~BlockFileIo() override;

    // "blockfile://%1" with the path's UTF-8 bytes percent-encoded; letters,
    // digits, "-", ".", "_", "~", ":" and "/" stay as they are.
    static std::string urlForPath(const QString& path);

    // The decoded path; the length taken when the source was made (-1 when
    // the file could not be asked).
    const std::string& filePath() const { return path_; }
    long fileLength() const { return length_; }
    // Fetches every block not yet in memory, in one read per missing run.
    void fetchAll();
    // How often the file was read from; for tests.
    int rangeReads() const { return rangeReads_; }

    // Exiv2::BasicIo
    int open() override;
    int close() override;
    long write(const Exiv2::byte* data, long wcount) override;
    long write(Exiv2::BasicIo& src) override;
    int putb(Exiv2::byte data) override;
    Exiv2::DataBuf read(long rcount) override;
    long read(Exiv2::byte* buf, long rcount) override;
    int getb() override;
    void transfer(Exiv2::BasicIo& src) override;
    int seek(long offset, Position pos) override;
    Exiv2::byte* mmap(bool isWriteable = false) override;
    int munmap() override;
    long tell() const override;
    size_t size() const override;
    bool isopen() const override;
    int error() const override;
    bool eof() const override;
    std::string path() const override;

private:
    // Reads blocks low to high (both included) from the file into the cache.
    void getDataByRange(long lowBlock, long highBlock);
    // Makes sure the bytes [from, from + count) are in memory; throws an
    // Exiv2 error when the file cannot give them.
    void fetch(long from, long count);
    // Replaces the file by bytes, atomically; the cache follows.
    void replaceFile(const Exiv2::byte* bytes, long count);

    std::string url_;
    std::string path_;
    long blockSize_;
    long length_;
    std::unique_ptr<Exiv2::byte[]> data_;
    std::vector<bool> fetched_;
    long position_ = 0;
    bool eof_ = false;
    bool open_ = false;
    bool writeableMapping_ = false;
    int rangeReads_ = 0;
};
