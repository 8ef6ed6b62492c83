/*
 * Gives names to the integer keys of a parameter map and to some of the values held under them,
 * each computed from a four-character text. The text is the identity: changing one changes the
 * number, and a map filled under the old code no longer answers to the name. Being constexpr, the
 * codes can also serve as case labels.
 */
#pragma once

#include "FourCharCode.h"

namespace amplon::keys {

// The enlargement filter's parameters.
constexpr int RenderRun = FourCharCode("RndR");
constexpr int AutoRotate = FourCharCode("SSa8");
constexpr int Scripted = FourCharCode("SScp");
constexpr int ValidScriptParameters = FourCharCode("SSpv");
constexpr int DuplicateImage = FourCharCode("SSdi");
constexpr int ScriptMarker = FourCharCode("SSsh");
constexpr int OriginalWidth = FourCharCode("SSow");
constexpr int OriginalHeight = FourCharCode("SSoh");
constexpr int OriginalResolution = FourCharCode("SSor");
constexpr int WidthLastTouched = FourCharCode("SSwl");
constexpr int RetargetMethod = FourCharCode("SSrm");
// The letter after "SS" is what tells this pair from the original size: "SSrw" and "SSrh" here,
// "SSow" and "SSoh" there.
constexpr int Width = FourCharCode("SSrw");
constexpr int Height = FourCharCode("SSrh");
constexpr int ResizedResolution = FourCharCode("SSrr");
constexpr int ResizeUnit = FourCharCode("SSru");
constexpr int HeightPercentage = FourCharCode("SSph");
constexpr int WidthPercentage = FourCharCode("SSpw");
constexpr int SharpenAmount = FourCharCode("SSha");
// This text and the next two begin with "Ss", not the "SS" of the keys around them; the case is
// part of the code.
constexpr int GrainAmount = FourCharCode("Ssgr");
constexpr int TextureAmount = FourCharCode("Ssta");
constexpr int JpegRepairAmount = FourCharCode("Ssar");
// "SSo" also begins the three Original keys, so a prefix does not identify a group: "SSor" is a
// resolution, "SSom" a sharpening method.
constexpr int OutputSharpeningRadius = FourCharCode("SSso");
constexpr int OutputSharpeningMethod = FourCharCode("SSom");
constexpr int OutputSharpeningAmount = FourCharCode("SSoa");
constexpr int DocumentSize = FourCharCode("dcsz");
constexpr int SizeDisclosure = FourCharCode("dcso");
constexpr int SmartCropCenterX = FourCharCode("CCcx");
constexpr int SmartCropCenterY = FourCharCode("CCcy");

// Values of "Retarget Method": crop to the crop box, or take the whole source.
constexpr int RetargetCrop = FourCharCode("SSrm");
// RetargetCrop has the same text as the RetargetMethod key, "SSrm". One is a value and the other a
// key, so the bare number does not tell which is meant.
constexpr int RetargetWhole = FourCharCode("SSrt");
constexpr int RetargetStretch = FourCharCode("SSrs");

// The framework's own parameters.
constexpr int CreateNewLayer = FourCharCode("NLnl");
constexpr int LayerName = FourCharCode("NLfn");
constexpr int SettingName = FourCharCode("SEna");
constexpr int SettingCategory = FourCharCode("SEca");
constexpr int SettingDescription = FourCharCode("SEde");
constexpr int SettingModified = FourCharCode("SEmo");
constexpr int SettingUserMade = FourCharCode("SEus");
// These three plural keys hold maps, which emptySettingParameters() creates empty.
constexpr int SettingNames = FourCharCode("SEls");
constexpr int SettingCategories = FourCharCode("SElc");
constexpr int SettingDescriptions = FourCharCode("SEld");
constexpr int SuppressFinalRendering = FourCharCode("BFsf");
constexpr int FilterMode = FourCharCode("FiMO");
constexpr int CropLeft = FourCharCode("Sscl");
constexpr int CropTop = FourCharCode("Ssct");
constexpr int CropRight = FourCharCode("Sscr");
constexpr int CropBottom = FourCharCode("Sscb");

// The registry's tag of keys that are never stored.
constexpr int DoNotStore = FourCharCode("DNSe");

// The previous major version's value codes.
constexpr int LegacyConstrainProportions = FourCharCode("CnsP");

} // namespace amplon::keys
