#include "ProfileChangeDetector.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSettings>

ProfileChangeDetector::ProfileChangeDetector(QObject* parent)
    : QObject(parent)
{
}

void ProfileChangeDetector::detect(const QString& group, const QByteArray& checksum, const QString& userFolder,
                                   const QStringList& patterns)
{
    QSettings settings;
    settings.beginGroup(group);
    const bool hadChecksum = settings.contains(QStringLiteral("checksum"));
    const QByteArray storedChecksum = settings.value(QStringLiteral("checksum")).toByteArray();

    QMap<QString, QDateTime> storedTimes;
    settings.beginGroup(QStringLiteral("userModifieds"));
    for (const QString& key : settings.childKeys())
        storedTimes.insert(key, settings.value(key).toDateTime());
    settings.endGroup();

    QMap<QString, QDateTime> currentTimes;
    const QDir folder(userFolder);
    if (!userFolder.isEmpty() && folder.exists())
        for (const QFileInfo& entry : folder.entryInfoList(patterns, QDir::Files | QDir::Hidden))
            currentTimes.insert(entry.fileName(), entry.lastModified());

    settings.setValue(QStringLiteral("checksum"), checksum);
    settings.remove(QStringLiteral("userModifieds"));
    settings.beginGroup(QStringLiteral("userModifieds"));
    for (auto it = currentTimes.constBegin(); it != currentTimes.constEnd(); ++it)
        settings.setValue(it.key(), it.value());
    settings.endGroup();
    settings.endGroup();

    changed = (hadChecksum && storedChecksum != checksum) || storedTimes != currentTimes;
    checked = true;
}
