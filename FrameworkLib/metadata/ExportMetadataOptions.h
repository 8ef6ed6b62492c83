#pragma once

#include <QString>
#include <QStringList>

struct ImageSaveOptions;

// What of a source's metadata an exported file keeps.
struct ExportMetadataOptions
{
    enum IncludeMode { AllMetadata = 0, CopyrightOnly = 2, NoMetadata = 3, CopyrightAndContact = 4 };

    // Any value other than 2, 3 and 4 keeps everything.
    int includeMetadata = AllMetadata;
    bool removeLocation = false;
    bool removeKeywords = false;
    // Keyword sets whose keywords go; empty means all keywords.
    QStringList keywordSetsToRemove;
    bool carryCollections = false;

    // The options a save carries: its stripping choice is the include mode.
    static ExportMetadataOptions fromSaveOptions(const ImageSaveOptions& options);
};
