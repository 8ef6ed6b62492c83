#pragma once

#include <QByteArray>
#include <QString>

// SHA-256 of a file's bytes in lower-case hexadecimal; empty when the file
// cannot be read.
QByteArray fileChecksum(const QString& path);
