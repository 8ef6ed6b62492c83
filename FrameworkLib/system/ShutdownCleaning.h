#pragma once

#include "ShutdownCleaningOptions.h"

#include <QString>
#include <QStringList>

// The clean-up run at the very end of the process, once the application
// object is gone and the catalog closed, so nothing uses what goes. Answers
// what it cleaned: a subset of "database", "disk cache", "sidecars",
// "bookmarks", "debug settings", in that order (a step is named when it ran,
// whether or not anything matched).
QStringList runShutdownCleaning(const ShutdownCleaningOptions& options);

// Below folder, deepest first: each sidecar folder of that relative name is
// renamed to "<name>_bak", replacing an older backup. Links are never
// followed, so nothing outside folder is touched.
void renameSidecarFolders(const QString& folder, const QString& sidecarFolderName);
