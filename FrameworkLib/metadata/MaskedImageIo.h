#pragma once

#include "EmbeddedXmp.h"

#include <QString>
#include <QVector>

#include <exiv2/basicio.hpp>

#include <cstddef>
#include <memory>

// Exiv2 0.27 hands its sources out as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// An Exiv2 source over an image's bytes with the masks of its refused XMP
// packets written over them, the file itself untouched. A file is mapped
// privately: only the pages a mask falls in are copied, so a refused file of
// any size costs a few pages. A file that cannot be mapped is copied whole,
// up to kLargestCopy. Bytes in memory are copied once, unless the file they
// were read from can stand in for them.
class MaskedImageIo : public Exiv2::MemIo
{
public:
    ~MaskedImageIo() override;

    // Null when the file cannot be opened, nor mapped or copied, or when,
    // masked, it still holds a packet over a bound (it changed since it was
    // checked).
    static Exiv2::BasicIo::AutoPtr forFile(const QString& path, const QVector<EmbeddedXmp::Mask>& masks);
    // The file that bytes in memory were read from, mapped in their stead:
    // null unless it has their size and, masked, holds no packet over a
    // bound (it changed meanwhile).
    static Exiv2::BasicIo::AutoPtr forFileRead(const QString& path, size_t size,
                                               const QVector<EmbeddedXmp::Mask>& masks);
    // Null when there is no memory for the copy.
    static Exiv2::BasicIo::AutoPtr forBytes(const unsigned char* data, size_t size,
                                            const QVector<EmbeddedXmp::Mask>& masks);

    // The file got shorter while it was mapped: the bytes read past its new
    // end were zeros.
    bool wasCutShort() const;

    // The largest file copied when it cannot be mapped; a larger one gives
    // no source rather than gigabytes of memory.
    static constexpr size_t kLargestCopy = size_t(512) * 1024 * 1024;

private:
    struct Bytes
    {
        unsigned char* data = nullptr;
        size_t size = 0;
        bool mapped = false;
        int guardSlot = -1;
        std::unique_ptr<unsigned char[]> copy;
    };

    explicit MaskedImageIo(Bytes bytes);

    // The file's bytes, masked, however they could be had.
    static Exiv2::BasicIo::AutoPtr opened(const QString& path, const QVector<EmbeddedXmp::Mask>& masks);

    static void apply(const QVector<EmbeddedXmp::Mask>& masks, Bytes& bytes);

    Bytes bytes_;
};
#pragma GCC diagnostic pop
