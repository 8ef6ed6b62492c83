/*
 * Copies five fields of a save's options into the export's metadata choices, under other names and
 * with no value checked or changed.
 */
#include "ExportMetadataOptions.h"

#include "ImageSaveOptions.h"

ExportMetadataOptions ExportMetadataOptions::fromSaveOptions(const ImageSaveOptions& options)
{
    ExportMetadataOptions result;
    result.includeMetadata = options.metadataStripping;
    result.removeLocation = options.stripGps;
    result.removeKeywords = options.keywordStrip;
    result.keywordSetsToRemove = options.keywordStripSets;
    result.carryCollections = options.keepCollections;
    return result;
}
