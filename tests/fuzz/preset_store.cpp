// Preset store documents ("<family>.presets", JSON written by any version or
// by hand, also imported from files the user picks): read as a factory store,
// as a user store and as an import by a partial-preset family, then written
// back and read again; and read by every other family, whose own "_data"
// readers then see what the document holds. The same bytes are read as an
// older filter and sort XML file.
#include "AspectRatioPresetManager.h"
#include "BrushPresetManager.h"
#include "CameraPresetManager.h"
#include "ColorConstraintPresetManager.h"
#include "ColorEditPresetManager.h"
#include "DCPPresetManager.h"
#include "DefringeColorPresetManager.h"
#include "DestinationPresetManager.h"
#include "EditParameterTable.h"
#include "ExportPresetManager.h"
#include "FileNamingPresetManager.h"
#include "FileTypePresetManager.h"
#include "FilterSortPresetManager.h"
#include "FilterSortSettings.h"
#include "ImageSizingPresetManager.h"
#include "LUTPresetManager.h"
#include "MetadataExportPresetManager.h"
#include "MetadataPresetManager.h"
#include "PrintPresetManager.h"
#include "RangePresetManager.h"
#include "WatermarkPresetManager.h"
#include "WorkspacePreset.h"
#include "FuzzSupport.h"
#include "LensPresetManager.h"
#include "Preset.h"
#include "SharpeningPresetManager.h"

#include <QApplication>
#include <QBuffer>

namespace {
// Read from the shared settings once; the presets only consult it.
FilterSortSettings* filterSortSettings = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize<QApplication>();
    registerEditParameters();
    // A manager's menu actions make the first font.
    FuzzSupport::withoutLeakChecks([] { LensPresetManager first; });
    FuzzSupport::withoutLeakChecks([] { filterSortSettings = new FilterSortSettings; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    LensPresetManager lens;
    lens.deserialize(bytes, bytes);
    const QByteArray written = lens.serialize();
    LensPresetManager again;
    again.deserialize(written, QByteArray());
    SharpeningPresetManager sharpening;
    sharpening.importPresets(bytes);
    sharpening.exportPresets(sharpening.presets());
    for (Preset* preset : sharpening.presets())
        preset->toJson();

    // The families read only documents of their own identifier.
    AspectRatioPresetManager aspect;
    BrushPresetManager brush;
    CameraPresetManager camera;
    ColorConstraintPresetManager constraint;
    ColorEditPresetManager colorEdit;
    DCPPresetManager dcp;
    DefringeColorPresetManager defringe;
    FileTypePresetManager fileType;
    ImageSizingPresetManager sizing;
    LUTPresetManager lut;
    MetadataPresetManager metadata;
    PrintPresetManager print;
    RangePresetManager range;
    WatermarkPresetManager watermark;
    FilterSortPresetManager filterSort(filterSortSettings);
    PresetManager workspace(QStringLiteral("WorkspacePreset"), 1, [] { return new WorkspacePreset; });
    DestinationPresetManager destination(nullptr, nullptr);
    FileNamingPresetManager naming(nullptr);
    MetadataExportPresetManager metadataExport(nullptr);
    ExportPresetManager exportProfiles;
    PresetManager* const families[] = {&aspect,   &brush,  &camera, &constraint, &colorEdit, &dcp,   &defringe, &fileType,
                                       &sizing,   &lut,    &metadata, &print,    &range,     &watermark, &workspace, &filterSort,
                                       &destination, &naming, &metadataExport, &exportProfiles};
    for (PresetManager* family : families) {
        if (family->importPresets(bytes))
            family->deserialize(family->serialize(), QByteArray());
    }
    FilterSortPresetManager olderXml(filterSortSettings);
    QBuffer xml;
    xml.setData(bytes);
    xml.open(QIODevice::ReadOnly);
    olderXml.readXmlPresets(&xml);
    for (Preset* preset : olderXml.presets())
        preset->toJson();
    // The profiles' order is rebuilt from whatever the store held.
    exportProfiles.deserialize(bytes, QByteArray());
    for (int i = 0; i < exportProfiles.presets().size(); ++i)
        exportProfiles.isPresetValid(i);
    camera.findMatchingPreset(QStringLiteral("ILCE-6000"), QStringLiteral("123"), QString(), 100);
    return 0;
}
