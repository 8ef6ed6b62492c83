/*
 * Gives names to four-character codes as compile-time ints, so that code can compare keys, or use
 * them as case labels, without converting text at run time. Each text must have exactly four
 * characters, because fourCharCode takes an array of five with the closing null; another length
 * does not compile. Parameter keys, category codes and a filter mode share this one int space, so
 * the place where a value is used decides its meaning.
 */
#pragma once

#include "FourCharCode.h"

// Codes of the edit parameters that the edit itself treats specially.
namespace EditKey {
// Display keys, answered by the display parameters.
constexpr int DisplayMode = fourCharCode("BKpm");
constexpr int LayerToShow = fourCharCode("PDls");
constexpr int ItemToShow = fourCharCode("PDli");
// Layer information.
constexpr int LayerName = fourCharCode("pLNa");
// Case counts: "pLNa" is 0x704C4E61 and "pLNA" is 0x704C4E41, two different keys.
constexpr int LayerAutoName = fourCharCode("pLNA");
constexpr int LayerUuid = fourCharCode("pLUU");
// Setting information.
constexpr int SettingMultiName = fourCharCode("SEls");
// The three multi-language keys hold maps by default in the parameter table, while the
// single-language ones below hold a text.
constexpr int SettingMultiCategory = fourCharCode("SElc");
constexpr int SettingMultiDescription = fourCharCode("SEld");
constexpr int SettingCategory = fourCharCode("SEca");
constexpr int SettingName = fourCharCode("SEna");
constexpr int SettingDescription = fourCharCode("SEde");
constexpr int UserSetting = fourCharCode("SEus");
constexpr int SettingModified = fourCharCode("SEmo");
constexpr int BrushPreset = fourCharCode("PRbr");
// Brush keys.
constexpr int BrushStrokes = fourCharCode("BRst");
constexpr int LassoSensitivity = fourCharCode("BRls");
constexpr int LinkedMask = fourCharCode("BRlm");
constexpr int LinkedMaskInverted = fourCharCode("BRli");
// Others.
constexpr int Transform = fourCharCode("CrTx");
constexpr int CropAndRotation = fourCharCode("CrRt");
constexpr int AspectRatio = fourCharCode("CrAr");
constexpr int CropEnable = fourCharCode("CRtE");
constexpr int SpotHeal = fourCharCode("SptF");
constexpr int ResetMarker = fourCharCode("Rmkr");
constexpr int CurrentLayer = fourCharCode("CUla");
constexpr int CreateNewLayer = fourCharCode("NLnl");
constexpr int BaseEngineVersion = fourCharCode("DPbv");
constexpr int ProcessEngineVersion = fourCharCode("DPve");
constexpr int OverallIntensity = fourCharCode("OvIn");
constexpr int LayerIntensity = fourCharCode("LyIn");
constexpr int LayerVisible = fourCharCode("LyVi");
constexpr int FilterMode = fourCharCode("FiMO");
// The parameter table shows "CFch" and "DPhb" under the same name, "Highlights", so the two can be
// told apart by code alone.
constexpr int OldHighlights = fourCharCode("CFch");
constexpr int OldShadows = fourCharCode("CFcs");
constexpr int Highlights = fourCharCode("DPhb");
constexpr int Shadows = fourCharCode("DPsb");
constexpr int BorderLayer = fourCharCode("TBLy");
constexpr int TexturesLayer = fourCharCode("TDLy");
constexpr int LightLeakLayer = fourCharCode("TLLy");
constexpr int VignetteAmount = fourCharCode("EXva");
constexpr int BokehAmount = fourCharCode("BKmb");
// Categories and filter modes.
constexpr int TransformCategory = fourCharCode("TfGr");
constexpr int MiscCategory = fourCharCode("Misc");
// Has the same value as kAll in EditParameterTable.cpp; bookkeeping parameters carry filter mode 0
// instead.
constexpr int AllFilterModes = fourCharCode("FMAF");
} // namespace EditKey
