/*
 * Manages the metadata presets and imports older ingest files as new presets. The import runs only
 * with a user folder and no store found there, and takes the files one by one, so a bad one does
 * not stop the others.
 */
#include "MetadataPresetManager.h"

#include "LogToConsole.h"
#include "MetadataPreset.h"
#include "OwnFile.h"
#include "ProductFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

MetadataPresetManager::MetadataPresetManager(QObject *parent)
    : PresetManager(QStringLiteral("MetadataPreset"), 1, [] { return new MetadataPreset; }, parent)
{
}

void MetadataPresetManager::migrateIngestMetadataPresets()
{
    migrateIngestMetadataPresets(QDir::cleanPath(userProductFolder() + QStringLiteral("/Ingest/Metadata")));
}

void MetadataPresetManager::migrateIngestMetadataPresets(const QString &sourceFolder)
{
    // Loading writes a store where there was none, so ask what load found.
    if (userFolder().isEmpty() || hadUserStore())
        return;
    // Brackets the whole import; the loop leaves a file only by continue, so endUpdate is always
    // reached.
    beginUpdate();
    // A folder that does not exist gives an empty list, and nothing is imported.
    const QFileInfoList files = QDir(sourceFolder).entryInfoList({QStringLiteral("*.lumivane-ingest-metadata-preset")},
                                                                 QDir::Files, QDir::Unsorted);
    for (const QFileInfo &info : files) {
        // Earlier versions' own files: read only as the user's own regular
        // files, never through a link.
        QFile file(info.absoluteFilePath());
        QString why;
        if (!OwnFile::open(file, QIODevice::ReadOnly, &why)) {
            LogToConsole(OwnFile::refusal(info.absoluteFilePath(), why));
            continue;
        }
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        // Checked before a preset is created, so an unreadable document leaves no empty preset
        // behind.
        if (error.error != QJsonParseError::NoError)
            continue;
        // The cast relies on the factory given to the base class in the constructor, which makes
        // MetadataPreset objects.
        auto *preset = static_cast<MetadataPreset *>(createPreset(true));
        // The name ends at the first dot: "Studio.lumivane-ingest-metadata-preset" gives "Studio",
        // and a file name starting "A.B." gives "A".
        preset->setPresetName(info.fileName().section(QLatin1Char('.'), 0, 0));
        const QJsonObject older = document.object();
        preset->setCopyright(older.value(QStringLiteral("Copyright")).toString());
        preset->setCreatorName(older.value(QStringLiteral("Name")).toString());
        preset->setAddress(older.value(QStringLiteral("Address")).toString());
        preset->setEmail(older.value(QStringLiteral("email")).toString());
    }
    endUpdate();
}
