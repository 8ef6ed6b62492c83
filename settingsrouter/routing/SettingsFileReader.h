#pragma once

#include <QByteArray>
#include <QString>

// The two names of a settings file (".r1o") that say where it belongs: the
// set (product and version, "Lumivane X7") and the filter. The main program
// writes JSON, [ { "header": { "set": ..., "filter": ... } } ]; Amplon 3 XML,
// whose first <setting set=... filter=...> element counts. Both names must
// be non-empty.
bool readValues(const QByteArray& bytes, QString& set, QString& filter);
bool readValues(const QString& path, QString& set, QString& filter);

// A set or filter becomes one folder name: refused when empty or holding
// '/', '\\', "..", a leading '.' or a control character.
bool isPlainFolderName(const QString& name);
