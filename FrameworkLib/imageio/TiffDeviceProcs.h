#pragma once

#include <tiffio.h>

// libtiff client procedures over a QIODevice, the client handle being the
// device. They let libtiff read a TIFF from, and write one to, memory
// (QBuffer) or any other device. Only a QFileDevice or a read-only QBuffer
// can be mapped; a mode holding "m" turns mapping off.
class TiffDeviceProcs
{
public:
    // The count read, or -1.
    static tmsize_t read(thandle_t handle, void* data, tmsize_t size);
    // The count written, or -1.
    static tmsize_t write(thandle_t handle, void* data, tmsize_t size);
    // whence 0 from the start, 1 from the current position, 2 from the end;
    // the new position, or -1 when the target lies before the start or the
    // device refuses. Any other whence returns 0 without seeking.
    static toff_t seek(thandle_t handle, toff_t offset, int whence);
    // Closes the device; 0.
    static int close(thandle_t handle);
    static toff_t size(thandle_t handle);
    // Maps the whole of a QFileDevice, or hands out a read-only QBuffer's
    // bytes; 0 for other devices or on failure.
    static int map(thandle_t handle, void** base, toff_t* size);
    static void unmap(thandle_t handle, void* base, toff_t size);
};
