/*
 * Moves the copy options between their members and NativeSettings, with the same keys in both
 * directions. Simple options are stored as plain values, the destination and naming settings as
 * compact JSON text. Loading also corrects a stored destination that cannot serve a copy from a
 * card.
 */
#include "FileCopySettings.h"

#include "FileBatch.h"
#include "NativeSettings.h"

#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

FileCopySettings::FileCopySettings(QObject* parent)
    : QObject(parent)
{
    // The name doubles as the settings group in load() and save(), so a different name would leave
    // stored options unread.
    setObjectName(QStringLiteral("FileCopySettings"));
}

void FileCopySettings::load()
{
    NativeSettings settings;
    settings.beginGroup(objectName());
    // Each simple option passes its present value as the default, so a missing key leaves the
    // member as it was.
    workspacePreset = QUuid(settings.value(QStringLiteral("WorkspacePreset"), workspacePreset.toString()).toString());
    deleteOriginals = settings.value(QStringLiteral("DeleteOriginals"), deleteOriginals).toBool();
    ejectDevice = settings.value(QStringLiteral("EjectDevice"), ejectDevice).toBool();
    const QString pictures = FileBatch::picturesFolder();
    const QJsonDocument destination =
        QJsonDocument::fromJson(settings.value(QStringLiteral("DestinationSettings")).toByteArray());
    // A missing or malformed entry parses to a null document, which is no object and takes the
    // branch for a first run.
    if (destination.isObject()) {
        destinationSettings.setJson(destination.object());
        // The stored folder may be gone by now; the pictures folder then replaces it, unless that
        // is unknown too.
        if (!QFile::exists(destinationSettings.destinationPath()) && !pictures.isEmpty())
            destinationSettings.setDestinationPath(pictures);
        // A card has no folder of its own to copy into.
        if (destinationSettings.baseLocation() == DestinationSettings::DestinationOriginalLocation)
            destinationSettings.setBaseLocation(DestinationSettings::DestinationOtherLocation);
    } else {
        destinationSettings.setBaseLocation(DestinationSettings::DestinationOtherLocation);
        if (!pictures.isEmpty())
            destinationSettings.setDestinationPath(pictures);
    }
    shouldRename = settings.value(QStringLiteral("ShouldRename"), shouldRename).toBool();
    const QJsonDocument naming =
        QJsonDocument::fromJson(settings.value(QStringLiteral("FileNamingSettings")).toByteArray());
    if (naming.isObject())
        fileNamingSettings.setJson(naming.object());
    // Runs after the stored naming is applied, and also when none was stored.
    FileBatch::applyDefaultNaming(fileNamingSettings);
    ingestMetadata.load(settings);
}

void FileCopySettings::save() const
{
    NativeSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("WorkspacePreset"), workspacePreset.toString());
    settings.setValue(QStringLiteral("DeleteOriginals"), deleteOriginals);
    settings.setValue(QStringLiteral("EjectDevice"), ejectDevice);
    QJsonObject destination;
    destinationSettings.toJson(destination);
    settings.setValue(QStringLiteral("DestinationSettings"), QJsonDocument(destination).toJson(QJsonDocument::Compact));
    settings.setValue(QStringLiteral("ShouldRename"), shouldRename);
    settings.setValue(QStringLiteral("FileNamingSettings"),
                      QJsonDocument(fileNamingSettings.toJson()).toJson(QJsonDocument::Compact));
    ingestMetadata.save(settings);
}
