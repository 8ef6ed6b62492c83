#pragma once

#include "DestinationSettings.h"
#include "FileNamingSettings.h"
#include "IngestMetadata.h"

#include <QObject>
#include <QStringList>
#include <QUuid>

// The options of the copy-from-card dialog, kept in the application's own
// settings under the group "FileCopySettings".
class FileCopySettings : public QObject
{
    Q_OBJECT

public:
    explicit FileCopySettings(QObject* parent = nullptr);

    void load();
    void save() const;

    QUuid workspacePreset;
    bool deleteOriginals = false;
    bool ejectDevice = false;
    QStringList devicePaths;
    DestinationSettings destinationSettings;
    bool shouldRename = false;
    FileNamingSettings fileNamingSettings;
    IngestMetadata ingestMetadata;
};
