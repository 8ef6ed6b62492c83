#include "TiffDeviceProcs.h"

#include "ScopedSignalHandler.h"

#include <QBuffer>
#include <QFileDevice>
#include <QIODevice>

#include <cstdio>

#include <signal.h>

namespace
{
QIODevice* deviceOf(thandle_t handle)
{
    return static_cast<QIODevice*>(handle);
}
}  // namespace

tmsize_t TiffDeviceProcs::read(thandle_t handle, void* data, tmsize_t size)
{
    QIODevice* device = deviceOf(handle);
    if (!device || size < 0)
        return -1;
    return static_cast<tmsize_t>(device->read(static_cast<char*>(data), static_cast<qint64>(size)));
}

tmsize_t TiffDeviceProcs::write(thandle_t handle, void* data, tmsize_t size)
{
    QIODevice* device = deviceOf(handle);
    if (!device || size < 0)
        return -1;
    // Encoded bytes libtiff hands over from memory it does not hold end the
    // write as a failed one instead of the process: every page is touched
    // under the guard before the device copies them.
    ScopedSignalHandler guard(SIGSEGV);
    const bool readable = guard.run([data, size] {
        const volatile unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (tmsize_t at = 0; at < size; at += 4096)
            (void)bytes[at];
        if (size > 0)
            (void)bytes[size - 1];
    });
    if (!readable)
        return -1;
    return static_cast<tmsize_t>(device->write(static_cast<const char*>(data), static_cast<qint64>(size)));
}

toff_t TiffDeviceProcs::seek(thandle_t handle, toff_t offset, int whence)
{
    QIODevice* device = deviceOf(handle);
    if (!device)
        return static_cast<toff_t>(-1);
    // libtiff passes negative relative offsets as wrapped unsigned values.
    const qint64 delta = static_cast<qint64>(offset);
    qint64 target = 0;
    switch (whence) {
    case SEEK_SET:
        target = delta;
        break;
    case SEEK_CUR:
        target = device->pos() + delta;
        break;
    case SEEK_END:
        target = device->size() + delta;
        break;
    default:
        return 0;
    }
    // Only a writer may move past the end (the gap is filled with zeros).
    if (target < 0 || (target > device->size() && !device->isWritable()) || !device->seek(target))
        return static_cast<toff_t>(-1);
    return static_cast<toff_t>(device->pos());
}

int TiffDeviceProcs::close(thandle_t handle)
{
    if (QIODevice* device = deviceOf(handle))
        device->close();
    return 0;
}

toff_t TiffDeviceProcs::size(thandle_t handle)
{
    QIODevice* device = deviceOf(handle);
    return device ? static_cast<toff_t>(device->size()) : 0;
}

int TiffDeviceProcs::map(thandle_t handle, void** base, toff_t* size)
{
    // A read-only buffer's bytes are already in memory and cannot change.
    auto* buffer = qobject_cast<QBuffer*>(deviceOf(handle));
    if (buffer && base && size && !buffer->isWritable() && buffer->size() > 0) {
        *base = const_cast<char*>(buffer->data().constData());
        *size = static_cast<toff_t>(buffer->size());
        return 1;
    }
    auto* file = qobject_cast<QFileDevice*>(deviceOf(handle));
    if (!file || !base || !size)
        return 0;
    const qint64 length = file->size();
    uchar* memory = length > 0 ? file->map(0, length) : nullptr;
    if (!memory)
        return 0;
    *base = memory;
    *size = static_cast<toff_t>(length);
    return 1;
}

void TiffDeviceProcs::unmap(thandle_t handle, void* base, toff_t)
{
    if (auto* file = qobject_cast<QFileDevice*>(deviceOf(handle)))
        file->unmap(static_cast<uchar*>(base));
}
