// A "*.st" system trace file, any bytes: read, drawn and written back; what
// was read loads again unchanged.
#include "FuzzSupport.h"
#include "SystemTraceViewer.h"

#include <QApplication>
#include <QJsonDocument>
#include <QMainWindow>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::initialize<QApplication>();
    static SystemTraceViewer* viewer = nullptr;
    if (!viewer) {
        FuzzSupport::withoutLeakChecks([] { viewer = SystemTraceViewer::instance(); });
        // The window goes before the application object does at exit.
        std::atexit([] { delete SystemTraceViewer::instance()->window(); });
    }
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    QJsonArray record;
    if (!SystemTraceViewer::parseRecord(bytes, &record))
        return 0;
    viewer->load(FuzzSupport::inputFile(data, size, QStringLiteral("trace.st")));
    if (viewer->record() != record)
        std::abort();
    const QString saved = FuzzSupport::privateFolder().filePath(QStringLiteral("saved.st"));
    viewer->save(saved);
    viewer->load(saved);
    if (viewer->record() != record)
        std::abort();
    return 0;
}
