#include "Exporter.h"

#include "LogToConsole.h"

Exporter::Exporter(QObject* parent) : QObject(parent) {}

Exporter::~Exporter() = default;

bool Exporter::exportItems(const QList<MediaItemPtr>& items, bool forHost)
{
    LogToConsole(QStringLiteral("Exporter::exportItems: no export engine in this build (%1 items, for host %2)")
                     .arg(items.size())
                     .arg(forHost ? 1 : 0));
    return false;
}
