// The count of XMP packets inside images over any bytes: it never reads past
// them, it finds the same read from a device as from memory, the masks of
// refused packets hide every one (the masked bytes pass), the masked source
// Exiv2 reads serves the masked bytes, and the packet Exiv2 still reads from
// it, the next one along if any, keeps within the bounds.
#include "EmbeddedXmp.h"
#include "FuzzSupport.h"
#include "MaskedImageIo.h"
#include "MetaDataIO.h"
#include "XMPLibInitContainer.h"
#include "XmpPropertyCount.h"

#include <QBuffer>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

EmbeddedXmp::Check checked(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return EmbeddedXmp::check(buffer);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    static XMPLibInitContainer xmp;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const EmbeddedXmp::Check check = checked(bytes);
    const EmbeddedXmp::Check inMemory = EmbeddedXmp::check(data, qint64(size));
    if (inMemory.excess != check.excess || inMemory.masks.size() != check.masks.size()) {
        std::fprintf(stderr, "the count differs read from memory\n");
        std::abort();
    }
    if (!check.refused())
        return 0;
    EmbeddedXmp::apply(check.masks, bytes);
    if (checked(bytes).refused()) {
        std::fprintf(stderr, "a masked packet is still refused\n");
        std::abort();
    }
    // Exiv2 0.27 hands its sources out as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const Exiv2::BasicIo::AutoPtr masked = MaskedImageIo::forBytes(data, size, check.masks);
#pragma GCC diagnostic pop
    if (!masked.get() || masked->size() != size || std::memcmp(masked->mmap(), bytes.constData(), size) != 0) {
        std::fprintf(stderr, "the masked source serves other bytes\n");
        std::abort();
    }
    const MetaDataIO::ImagePtr image = OpenExivFromMemory(data, long(size));
    if (!image)
        return 0;
    const std::string& kept = image->xmpPacket();
    if (!XmpPropertyCount::excess(kept.data(), kept.size()).isEmpty()) {
        std::fprintf(stderr, "Exiv2 still reads a packet over a bound\n");
        std::abort();
    }
    return 0;
}
