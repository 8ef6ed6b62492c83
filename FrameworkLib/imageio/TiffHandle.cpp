/*
 * Opens a TIFF from a path or a Qt device and routes libtiff's messages for that handle to the
 * log. Both openers close what was open, clear the error record, and pass options that name this
 * object as the handlers' user data. Errors are counted until the next open, closing included, so
 * a writer can compare the count before and after close() to learn of a failed flush.
 */
#include "TiffHandle.h"

#include "LogToConsole.h"
#include "TiffDeviceProcs.h"

#include <QFile>
#include <QIODevice>

#include <cstdio>

namespace
{
QString formatMessage(const char* module, const char* format, va_list args)
{
    // vsnprintf cuts a longer message at 1023 bytes and still ends it with a zero.
    char text[1024];
    vsnprintf(text, sizeof text, format, args);
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(module ? module : "libtiff"),
                                        QString::fromUtf8(text));
}
}  // namespace

TiffHandle::~TiffHandle()
{
    close();
}

TIFFOpenOptions* TiffHandle::makeOptions()
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options) {
        TIFFOpenOptionsSetErrorHandlerExtR(options, &TiffHandle::onError, this);
        TIFFOpenOptionsSetWarningHandlerExtR(options, &TiffHandle::onWarning, this);
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxSingleAllocation));
    }
    return options;
}

bool TiffHandle::openFile(const QString& path, const char* mode)
{
    // Closed before the record is cleared, since closing the old handle can report errors of its
    // own.
    close();
    m_errorCount = 0;
    m_lastError.clear();
    TIFFOpenOptions* options = makeOptions();
    if (!options)
        return false;
    m_tiff = TIFFOpenExt(QFile::encodeName(path).constData(), mode, options);
    // libtiff has taken what it needs from the options by now, whether or not the open worked.
    TIFFOpenOptionsFree(options);
    return m_tiff != nullptr;
}

bool TiffHandle::openDevice(QIODevice* device, const char* name, const char* mode)
{
    close();
    m_errorCount = 0;
    m_lastError.clear();
    // A null device still leaves the former handle closed and the record cleared.
    if (!device)
        return false;
    TIFFOpenOptions* options = makeOptions();
    if (!options)
        return false;
    m_tiff = TIFFClientOpenExt(name, mode, static_cast<thandle_t>(device), &TiffDeviceProcs::read,
                               &TiffDeviceProcs::write, &TiffDeviceProcs::seek, &TiffDeviceProcs::close,
                               &TiffDeviceProcs::size, &TiffDeviceProcs::map, &TiffDeviceProcs::unmap,
                               options);
    TIFFOpenOptionsFree(options);
    return m_tiff != nullptr;
}

void TiffHandle::close()
{
    if (m_tiff) {
        TIFFClose(m_tiff);
        m_tiff = nullptr;
    }
}

int TiffHandle::onError(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    const QString message = formatMessage(module, format, args);
    if (auto* self = static_cast<TiffHandle*>(user)) {
        ++self->m_errorCount;
        self->m_lastError = message;
    }
    LogToConsole(QStringLiteral("TiffHandle: libtiff error: ") + message);
    return 1;  // handled: libtiff's process-wide handler is not called
}

int TiffHandle::onWarning(TIFF*, void*, const char* module, const char* format, va_list args)
{
    LogToConsole(QStringLiteral("TiffHandle: libtiff warning: ") + formatMessage(module, format, args));
    return 1;
}
