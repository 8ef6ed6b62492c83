#pragma once

#include <QString>

#include <cstdarg>

#include <tiffio.h>

class QIODevice;

// One open libtiff handle, closed when the object goes. libtiff's errors and
// warnings for this handle go to the console log through handlers attached to
// the handle itself, so no process-wide libtiff state is touched and handles
// on different threads never share a handler. The object must not move while
// open (the handlers keep its address).
class TiffHandle
{
public:
    TiffHandle() = default;
    ~TiffHandle();

    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;

    // Opens a file; the path is passed to libtiff in UTF-8. False when libtiff
    // cannot open it.
    bool openFile(const QString& path, const char* mode);
    // Opens a TIFF on an open device through TiffDeviceProcs; libtiff closes
    // the device when the handle is closed.
    bool openDevice(QIODevice* device, const char* name, const char* mode);

    // Closes the handle (flushing a TIFF open for writing); safe to repeat.
    void close();

    TIFF* tiff() const { return m_tiff; }
    bool isOpen() const { return m_tiff != nullptr; }

    // How many errors libtiff reported since the handle was opened, and the
    // text of the last one. Errors that a call's result does not show (a
    // damaged strip while converting to RGBA, a failed flush) are found here.
    int errorCount() const { return m_errorCount; }
    const QString& lastError() const { return m_lastError; }

    // The largest single allocation libtiff may make for one handle; damaged
    // headers asking for more fail instead of exhausting memory.
    static constexpr long long kMaxSingleAllocation = 1024LL * 1024 * 1024;

private:
    static int onError(TIFF* tiff, void* user, const char* module, const char* format, va_list args);
    static int onWarning(TIFF* tiff, void* user, const char* module, const char* format, va_list args);
    TIFFOpenOptions* makeOptions();

    TIFF* m_tiff = nullptr;
    int m_errorCount = 0;
    QString m_lastError;
};
