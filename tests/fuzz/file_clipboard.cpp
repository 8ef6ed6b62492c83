// Files another program put on the clipboard, read from any bytes as the
// GNOME entry and as a URI list: only whole local paths come back, never
// more than the cap, and writing them out reads back the same files.
#include "CopyPaster.h"

#include <QByteArray>
#include <QFileInfo>
#include <QMimeData>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    for (const char* format : { "x-special/gnome-copied-files", "text/uri-list" }) {
        QMimeData mime;
        mime.setData(QLatin1String(format), bytes);
        bool cut = false;
        const QStringList files = CopyPaster::clipboardFiles(mime, &cut);
        if (files.size() > CopyPaster::MaxClipboardFiles)
            std::abort();
        for (const QString& file : files)
            if (!file.startsWith(QLatin1Char('/')) || !QFileInfo(file).isAbsolute() || file.contains(QChar(0)))
                std::abort();
        if (files.isEmpty())
            continue;
        QMimeData* again = CopyPaster::clipboardData(files, cut);
        bool cutAgain = !cut;
        const QStringList back = CopyPaster::clipboardFiles(*again, &cutAgain);
        delete again;
        if (back != files || cutAgain != cut)
            std::abort();
    }
    return 0;
}
