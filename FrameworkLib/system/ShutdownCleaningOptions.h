#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What the shut-down clean-up removes at the very end of a run, chosen in
// the shut-down cleaner's dialog (or set by "Clear Debug Settings").
struct ShutdownCleaningOptions {
    bool deleteDatabase = false;
    bool deleteDiskCache = false;
    // Below these folders the sidecar folders of the chosen versions are
    // kept as backups ("…_bak") and a new one starts.
    QStringList sidecarRootFolders;
    QList<int> sidecarVersions;
    bool deleteBookmarks = false;
    bool clearDebugSettings = false;
    bool restart = false;
    QString databaseFolder;
    QString diskCacheFolder;
    // Version 1..7 → its sidecar folder relative to an image's folder
    // ("Lumivane Software/Lumivane X7/").
    QHash<int, QString> sidecarFolderNames;

    // The folders of this product's data folder and every version's sidecar
    // folder name; everything else off.
    static ShutdownCleaningOptions forThisProduct();
};
