#pragma once

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <memory>

// One opening of an image file for everything a metadata read takes from
// it: the file held in memory, with its size and times taken from the same
// open file. Small files are read whole, in one read; larger ones are mapped
// read-only, so that only the parts the read looks at are fetched. Only
// non-empty regular files are mapped; a FIFO or device named like an image is
// never waited on. Nothing is mapped when the file cannot be opened or mapped,
// and callers then read by path. A mapped file that another program cuts
// shorter meanwhile reads as zeros past its new end, and wasCutShort() says so.
// Destroy it on the thread that made it: small files are read into a buffer
// that thread keeps for its next read.
class MappedImageFile
{
public:
    // An empty path maps nothing.
    explicit MappedImageFile(const QString& path);
    ~MappedImageFile();

    MappedImageFile(const MappedImageFile&) = delete;
    MappedImageFile& operator=(const MappedImageFile&) = delete;

    bool isMapped() const { return data_ != nullptr; }
    const unsigned char* data() const { return data_; }
    qint64 size() const { return size_; }
    // In UTC; the birth time is the modification time where the file
    // system keeps no birth time. Invalid when nothing is mapped.
    QDateTime lastModified() const { return lastModified_; }
    QDateTime birthTime() const { return birthTime_; }
    // The file got shorter while it was mapped: what was read of it is not
    // the file's content.
    bool wasCutShort() const;

    // Files up to this size are read rather than mapped: mapping costs more
    // than reading them.
    static constexpr size_t kLargestRead = 1024 * 1024;

private:
    std::unique_ptr<unsigned char[]> read_;
    // The thread's kept buffer holds the file.
    bool borrowed_ = false;
    bool mapped_ = false;
    int guardSlot_ = -1;
    unsigned char* data_ = nullptr;
    qint64 size_ = 0;
    QDateTime lastModified_;
    QDateTime birthTime_;
};
