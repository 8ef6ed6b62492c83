/*
 * Hashes the file as a stream; an empty file still gives 64 digits, so an empty result means
 * failure.
 */
#include "FileChecksum.h"

#include <QCryptographicHash>
#include <QFile>

QByteArray fileChecksum(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QByteArray();
    return hash.result().toHex();
}
