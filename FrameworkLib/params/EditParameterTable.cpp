/*
 * Turns a constant table of edit parameters into records of a parameter registry. Small constexpr
 * builders fill the rows with plain numbers and pointers to literals; at registration each row is
 * given its int key, its meta type and a QVariant default, and is handed over in table order. Two
 * steps depend on what was set up earlier: the brush-stroke and spot-heal rows take their type
 * from codecs in MediaParamsServices, and the translated defaults use the translators installed at
 * that moment. Registering before either is ready gives those rows their fallbacks: a text, a
 * plain list or the untranslated source text.
 */
#include "EditParameterTable.h"
#include "ColorManager.h"

#include "FourCharCode.h"
#include "MediaParams.h"
#include "MediaParamsServices.h"
#include "ParameterRegistry.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QVariantList>
#include <QVariantMap>

namespace {
// The filter mode that the builders below put in each row. It is a compile-time int, unlike the
// codes and categories, which stay text in the row until registration. It has the same value as
// EditKey::AllFilterModes.
constexpr int kAll = fourCharCode("FMAF");
using R = EditParameterRow;

// The builders fill EditParameterRow by position, so a field added to or moved in the struct must
// be followed in each of them and in the rows written out with braces.
constexpr R B(const char *code, bool value, const char *name, const char *category)
{
    // The flag travels in the number field as 1.0 or 0.0 and becomes a bool again through the test
    // number != 0 in typeAndDefault.
    return {code, R::Bool, value ? 1.0 : 0.0, nullptr, name, kAll, category, true, false};
}
constexpr R I(const char *code, int value, const char *name, const char *category)
{
    // A double holds each 32-bit int exactly, so the default comes back unchanged: 100 is stored
    // as 100.0 and cast to 100 again.
    return {code, R::Int, double(value), nullptr, name, kAll, category, true, false};
}
constexpr R D(const char *code, double value, const char *name, const char *category)
{
    return {code, R::Double, value, nullptr, name, kAll, category, true, false};
}
// The row keeps the pointer and does not copy the text, so the argument must be a string literal
// or live as long as the table.
constexpr R T(const char *code, const char *value, const char *name, const char *category)
{
    // The number field is unused for this kind. A structured default, such as the two coordinates
    // "0.5 0.5" or a curve, stays one string here and is not parsed.
    return {code, R::Text, 0, value, name, kAll, category, true, false};
}
// Looks like T but registers an int: the four characters are turned into a key at registration.
// The film format "fiF1", for example, is meant as the int 0x66694631, so code that reads the
// parameter must expect a number and not a string.
constexpr R C(const char *code, const char *value, const char *name, const char *category)
{
    return {code, R::Code, 0, value, name, kAll, category, true, false};
}
// The text parameter naming the applied preset of a panel.
constexpr R P(const char *code, const char *value, const char *name, const char *category)
{
    // The last flag, presetName, is what sets this row apart from one built by T; registration
    // passes it on to the registry.
    return {code, R::Text, 0, value, name, kAll, category, true, true};
}
// Takes the row by value and returns the changed copy, so it can wrap any builder and leaves kind
// and default alone: transient(I("PDls", 0, ...)) is still an int row with default 0.
constexpr R transient(R row)
{
    // The builders set persistent to true, so a parameter that must stay out of a setting has to
    // be wrapped here. The crop and the three display keys are.
    row.persistent = false;
    return row;
}
// Bookkeeping parameters of the filter base: no filter mode, category "Misc".
constexpr R misc(R row)
{
    // Replaces the kAll that the builder has put in. Bookkeeping rows of kinds without a builder,
    // the translated texts and the maps, write this 0 out themselves and must keep doing so to
    // match.
    row.filterMode = 0;
    // Overwrites the category given to the builder, so the "Misc" in the wrapped calls has no
    // effect of its own. Traced for misc(I("NLnl", 1, ...)): an int row with default 1, filter
    // mode 0, category "Misc", and still persistent.
    row.category = "Misc";
    return row;
}

// Preset texts are the "Factory: " entry names made safe for file names ("*" becomes "-8-").
#define LV_OFF "Factory: -8-Off"
// The brush preset row spells its text with a blank after "-8-", so its default is a different
// string from this one and is written out there. Both macros are undefined again right after the
// table.
#define LV_NEUTRAL "Factory: -8-Neutral"

// The registration sequence: the whole-edit filter's descriptors, then the
// filter base's bookkeeping parameters. "LyVi" comes last among the
// descriptors (after the test panel's own parameters, which it registers
// itself).
const EditParameterRow kRows[] = {
    // Intensities
    I("OvIn", 100, "Overall Intensity", "Inty"),
    I("LyIn", 100, "Layer Intensity", "Inty"),
    // Engine versions
    I("DPbv", 0, "Base Engine Version", "Basc"),
    I("DPve", 0, "Process Engine Version", "Basc"),
    // Focus: blur and sharpen
    B("FOen", true, "Enable Focus", "Focu"),
    P("PRfo", LV_OFF, "Focus Preset", "Focu"),
    I("CFbo", 0, "Blur Opacity", "Focu"),
    D("CFbr", 5.0, "Blur Radius", "Focu"),
    I("CFlb", 0, "Blur Lens Warp", "Focu"),
    D("CFsa", 0.0, "Sharpen Amount", "Focu"),
    D("CFsr", 25.0, "Sharpen Radius", "Focu"),
    D("CFst", 0.0, "Sharpen Threshold", "Focu"),
    B("CFsl", true, "Sharpen Brightness Only", "Focu"),
    // Grain
    B("CGeg", true, "Grain Enable", "Gran"),
    P("PRgr", LV_OFF, "Grain Preset", "Gran"),
    D("CGst", 0.0, "Grain Strength", "Gran"),
    D("CGsh", 25.0, "Shadow", "Gran"),
    D("CGmi", 35.0, "Midtone", "Gran"),
    D("CGhi", 10.0, "Highlight", "Gran"),
    I("CGgo", 50, "Roughness", "Gran"),
    B("CGau", true, "Automatic Grain Size", "Gran"),
    C("CGff", "fiF1", "Film Format", "Gran"),
    D("CGsr", 1.0, "Grain Size", "Gran"),
    D("CGsa", 1.5, "Absolute Grain Size", "Gran"),
    D("GrMi", 0.5, "Grain Midtone Threshold", "Gran"),
    D("GrHi", 1.0, "Grain Highlight Threshold", "Gran"),
    D("BWpu", 0.0, "Push Processing", "Gran"),
    I("CGgc", 20, "Color Variation", "Gran"),
    // Tone curve: identity curves, one text per channel
    P("PRto", LV_NEUTRAL, "Tone Curve Preset", "TnCr"),
    B("TCen", true, "Enable Tone Curve", "TnCr"),
    T("CErg", "RGBCurve: 2 0 0 0 0 0 0 1 1", "RGB", "TnCr"),
    T("CEre", "RedCurve: 2 0 0 0 0 0 0 1 1", "Red", "TnCr"),
    T("CEgr", "GreenCurve: 2 0 0 0 0 0 0 1 1", "Green", "TnCr"),
    T("CEbl", "BlueCurve: 2 0 0 0 0 0 0 1 1", "Blue", "TnCr"),
    // Vignette, and the texture centre
    B("VGen", true, "Enable Vignette", "Vigt"),
    P("PRvi", LV_OFF, "Vignette Preset", "Vigt"),
    I("EXva", 0, "Vignette Amount", "Vigt"),
    I("EXvs", 20, "Vignette Size", "Vigt"),
    I("EXrn", 60, "Vignette Roundness", "Vigt"),
    I("EXvf", 90, "Vignette Softness", "Vigt"),
    I("EXda", 20, "Vignette Distortion", "Vigt"),
    I("EXds", 40, "Vignette Lump Size", "Vigt"),
    T("EXce", "0.5 0.5", "Vignette Center", "Vigt"),
    I("EXvb", 50, "Vignette Burn", "Vigt"),
    T("TLcp", "0.5 0.5", "Texture Center", "Vigt"),
    I("RndS", 1, "Random Seed", "Misc"),
    // Basic panel
    C("FiMO", "e4cf", "Filter Mode", "Basc"),
    B("BScn", true, "Enable Basic", "Basc"),
    D("CFte", 0.0, "Temperature", "Basc"),
    D("CFti", 0.0, "Tint", "Basc"),
    // White point
    D("CFbx", 0.3457, "White X", "Clxy"),
    D("CFby", 0.3585, "White Y", "Clxy"),
    // Basic panel, continued
    D("CFex", 0.0, "Exposure", "Basc"),
    I("CFbc", 0, "Contrast", "Basc"),
    I("CFbw", 0, "Whites", "Basc"),
    I("CFbb", 0, "Blacks", "Basc"),
    D("Cdhz", 0.0, "Haze Level", "Basc"),
    I("CFvb", 0, "Vibrance", "Basc"),
    I("BAsa", 0, "Saturation", "Basc"),
    I("CFcl", 0, "Clarity", "Basc"),
    I("CFcs", 0, "Shadows", "Basc"),
    I("CFch", 0, "Highlights", "Basc"),
    I("DPhb", 0, "Highlights", "Basc"),
    I("DPhd", 0, "H. Detail", "Basc"),
    I("DPsb", 0, "Shadows", "Basc"),
    I("DPsd", 0, "S. Detail", "Basc"),
    D("20hi", 0.0, "Highlights", "Basc"),
    D("20sh", 0.0, "Shadows", "Basc"),
    D("20wh", 0.0, "Whites", "Basc"),
    D("20bl", 0.0, "Blacks", "Basc"),
    D("DynC", 0.0, "Dynamic Contrast", "Basc"),
    D("CCeh", 1.5, "Extra Highlights", "Basc"),
    I("CCf1", 0, "Clarity Formula 1", "Basc"),
    I("CCf2", 50, "Clarity Formula 2", "Basc"),
    D("CCf3", 0.2, "Clarity Formula 3", "Basc"),
    D("CCf4", 1.0, "Clarity Formula 4", "Basc"),
    I("CCf5", 20, "Clarity Formula 5", "Basc"),
    I("CCf6", 100, "Clarity Formula 6", "Basc"),
    // Colour filter, saturation, luminance, hue shift
    B("CFen", true, "Enable Color Filter", "Colr"),
    T("CFwc", "RGB: 234 224 184", "Warming Color", "Colr"),
    T("CFco", "RGB: 212 235 253", "Cooling Color", "Colr"),
    P("PRcf", LV_OFF, "Color Filter Preset", "Colr"),
    T("CFfc", "RGB: 255 132 0", "Filter Color", "Colr"),
    I("CFfd", 0, "Filter Density", "Colr"),
    I("CFwa", 0, "Cooling/Warming", "Colr"),
    B("CFpb", true, "Preserve Brightness", "Colr"),
    P("PRsa", LV_NEUTRAL, "Color Saturation Preset", "Colr"),
    I("CFsb", 0, "Master Saturation", "Colr"),
    I("CSsh", 0, "Shadow Saturation", "Colr"),
    I("CSmi", 0, "Midtone Saturation", "Colr"),
    I("CShi", 0, "Highlight Saturation", "Colr"),
    I("CSbr", 0, "Red Saturation", "Colr"),
    I("CSbo", 0, "Orange Saturation", "Colr"),
    I("CSby", 0, "Yellow Saturation", "Colr"),
    I("CSbg", 0, "Green Saturation", "Colr"),
    I("CSbc", 0, "Cyan Saturation", "Colr"),
    I("CSbb", 0, "Blue Saturation", "Colr"),
    I("CSbp", 0, "Purple Saturation", "Colr"),
    I("CSbm", 0, "Magenta Saturation", "Colr"),
    I("CLur", 0, "Red Luminance", "Colr"),
    I("CLuo", 0, "Orange Luminance", "Colr"),
    I("CLuy", 0, "Yellow Luminance", "Colr"),
    I("CLug", 0, "Green Luminance", "Colr"),
    I("CLuc", 0, "Cyan Luminance", "Colr"),
    I("CLub", 0, "Blue Luminance", "Colr"),
    I("CLup", 0, "Purple Luminance", "Colr"),
    I("CLum", 0, "Magenta Luminance", "Colr"),
    I("CHSr", 0, "Red Hue Shift", "Colr"),
    I("CHSo", 0, "Orange Hue Shift", "Colr"),
    I("CHSy", 0, "Yellow Hue Shift", "Colr"),
    I("CHSg", 0, "Green Hue Shift", "Colr"),
    I("CHSc", 0, "Cyan Hue Shift", "Colr"),
    I("CHSb", 0, "Blue Hue Shift", "Colr"),
    I("CHSp", 0, "Purple Hue Shift", "Colr"),
    I("CHSm", 0, "Magenta Hue Shift", "Colr"),
    T("CHel", "", "Color Edit List", "Colr"),
    // Noise reduction
    B("CFnr", true, "Enable Noise Reduction", "NsRd"),
    I("CFtp", 0, "Noise Reduction Type", "NsRd"),
    T("CFnp", "", "Noise Profile", "NsRd"),
    D("NPlm", 0.0, "Luma Strength", "NsRd"),
    D("NPch", 0.0, "Chroma Strength", "NsRd"),
    D("NPns", 0.0, "Noise Smoothing", "NsRd"),
    D("NPhp", 0.0, "Hot Pixels", "NsRd"),
    D("NPfg", 0.0, "Fine Grain Strength", "NsRd"),
    D("NPfr", 1.0, "Fine Grain Radius", "NsRd"),
    I("CFds", 0, "Denoise Brightness", "NsRd"),
    I("CFdc", 0, "Denoise Color", "NsRd"),
    I("CFdd", 50, "Denoise Detail", "NsRd"),
    I("CFdm", 25, "Denoise Smooth", "NsRd"),
    // Sharpening
    B("CFsh", true, "Enable Sharpening", "Shrp"),
    I("CFdg", 0, "Sharpening Amount", "Shrp"),
    D("CFdr", 1.0, "Sharpening Radius", "Shrp"),
    I("CFda", 25, "Sharpening Detail", "Shrp"),
    I("CFdh", 0, "Sharpening Masking", "Shrp"),
    I("CFdt", 0, "Detail Contrast", "Shrp"),
    // Colour strips (colour texts of a BFColor end with a blank)
    C("CGcs", "CGad", "Color System", "Strp"),
    B("CFs1", false, "Enable Strip 1", "Strp"),
    B("CFs2", false, "Enable Strip 2", "Strp"),
    B("CFs3", false, "Enable Strip 3", "Strp"),
    T("CFd1", "RGB: 255 0 0 ", "Dye Color 1", "Strp"),
    T("CFd2", "RGB: 0 255 0 ", "Dye Color 2", "Strp"),
    T("CFd3", "RGB: 0 0 255 ", "Dye Color 3", "Strp"),
    I("CFr1", 100, "Red Filter 1", "Strp"),
    I("CFr2", 0, "Red Filter 2", "Strp"),
    I("CFr3", 0, "Red Filter 3", "Strp"),
    I("CFy1", 100, "Yellow Filter 1", "Strp"),
    I("CFy2", 100, "Yellow Filter 2", "Strp"),
    I("CFy3", 0, "Yellow Filter 3", "Strp"),
    I("CFg1", 0, "Green Filter 1", "Strp"),
    I("CFg2", 100, "Green Filter 2", "Strp"),
    I("CFg3", 0, "Green Filter 3", "Strp"),
    I("CFc1", 0, "Cyan Filter 1", "Strp"),
    I("CFc2", 100, "Cyan Filter 2", "Strp"),
    I("CFc3", 100, "Cyan Filter 3", "Strp"),
    I("CFb1", 0, "Blue Filter 1", "Strp"),
    I("CFb2", 0, "Blue Filter 2", "Strp"),
    I("CFb3", 100, "Blue Filter 3", "Strp"),
    I("CFm1", 100, "Magenta Filter 1", "Strp"),
    I("CFm2", 0, "Magenta Filter 2", "Strp"),
    I("CFm3", 100, "Magenta Filter 3", "Strp"),
    // Infrared
    B("IRen", true, "Enable IR", "IRGr"),
    P("PRir", LV_OFF, "IR Preset", "IRGr"),
    I("IRco", 0, "Color Contrast", "IRGr"),
    I("IRho", 0, "Halation Opacity", "IRGr"),
    D("IRhg", 20.0, "Halation Spread", "IRGr"),
    // Split toning
    P("PRcz", LV_OFF, "Split Toning Preset", "TnCr"),
    T("BW1c", "RGB: 252 202 0 ", "Ink 1 Color", "TnCr"),
    I("BW1s", 0, "Ink 1 Strength", "TnCr"),
    I("BW1p", 100, "Ink 1 Position", "TnCr"),
    T("BW2c", "RGB: 0 0 60 ", "Ink 2 Color", "TnCr"),
    I("BW2s", 0, "Ink 2 Strength", "TnCr"),
    I("BW2p", 15, "Ink 2 Position", "TnCr"),
    // Colour conversion
    P("PRcc", "Factory: Default", "Color Conversion Preset", "Colr"),
    T("BWcc", "0 40 -10 0 -40 10 0 0", "Color Converter", "Colr"),
    B("BnBW", true, "Blend with B&W", "Colr"),
    // Overlays: the overlay layer texts in their written (19-field) form
    P("PRtx", LV_OFF, "Texture Preset", "Ovly"),
    I("TLop", 100, "Texture Opacity", "Ovly"),
    I("TLpr", 25, "Protect Center", "Ovly"),
    B("TXen", true, "Enable Texture", "Ovly"),
    T("TBLy", "GrungeFrame1_rgb.jpg*^*0*^*0*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1*^*0*^*0*^*0*^*0*^*0*^*0",
      "Border Layer", "Ovly"),
    T("TDLy", "dust6_rgb.jpg*^*2*^*0*^*0.2*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1*^*0*^*0*^*0*^*0*^*0*^*0",
      "Textures Layer", "Ovly"),
    T("TLLy",
      "lightleak_cornerblob_360_rgb.jpg*^*2*^*0*^*1*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*0*^*1.7*^*0*^*0.714815*^*0.877778*^*0*^*1*^*1",
      "Light Leak Layer", "Ovly"),
    T("kDCP", "None", "Use a different DCP", "AllG"),
    I("Rmkr", 0, "Reset Marker", "Misc"),
    // Crop; the crop is not part of a setting
    transient(T("CrRt", "None", "Crop And Rotation", "Crop")),
    T("CrTx", "None", "Transform", "Crop"),
    T("CrAr", "None", "Aspect Ratio", "Crop"),
    B("CRtE", true, "Crop And Rotate Enable", "Crop"),
    // Brushing
    B("BRen", true, "Enable Brushing", "Brsh"),
    {"BRst", R::StrokeList, 0, "", "Brush Strokes", kAll, "Brsh", true, false},
    D("BRls", 50.0, "Lasso Sensitivity", "Brsh"),
    T("BRlm", "", "Linked Mask", "Brsh"),
    B("BRli", false, "Linked Mask Inverted", "Brsh"),
    P("PRbr", "Factory: -8- Neutral", "Brush Effect Preset", "Brsh"),
    {"SptF", R::SpotFixList, 0, nullptr, "Spot Heal", kAll, "SpGr", true, false},
    // Bokeh and lens blur
    P("PRln", LV_OFF, "Lens Preset", "Bokh"),
    B("BKen", true, "Enable Bokeh", "Bokh"),
    I("BKmb", 0, "Bokeh Amount", "Bokh"),
    T("BKas", "Internal&Circle", "Bokeh Aperture Shape", "Bokh"),
    I("BKcr", 10, "Bokeh Creamy", "Bokh"),
    I("BKro", 0, "Aperture Rotation", "Bokh"),
    I("BKtw", 0, "Bokeh Twist", "Bokh"),
    I("BKbc", 0, "Bokeh Curvature", "Bokh"),
    B("BKse", false, "Invert Selection", "Bokh"),
    I("BKco", 100, "Sharpen Selection Edge", "Bokh"),
    I("BKaa", 20, "Smooth Blending", "Bokh"),
    B("BKqb", false, "Use Bokeh 1 Kernels", "Bokh"),
    I("BKsf", 0, "Bokeh Zoom", "Bokh"),
    I("BKht", 20, "Bokeh Highlight Threshold", "Bokh"),
    I("BKea", 0, "Bokeh Highlight Boost", "Bokh"),
    I("BKgr", 0, "Bokeh Grain Strength", "Bokh"),
    I("BKgs", 0, "Bokeh Grain Size", "Bokh"),
    // One radial region of default geometry, as a region-list line.
    T("BKre", "1 0 1 0 0 0.2 0.2 0 0.4", "Blur In-Preview Regions", "Bokh"),
    // Preview display; not part of a setting
    transient(C("BKpm", "BKpp", "Preview Display Mode", "AllG")),
    transient(I("PDls", 0, "Layer to show", "AllG")),
    transient(I("PDli", 0, "Item to show", "AllG")),
    // Lens correction
    B("LCel", true, "Enable Lens Correction", "Lens"),
    T("LCsp", "", "Selected Profile", "Lens"),
    I("LCep", 0, "Distortion Correction", "Lens"),
    I("LCpd", 100, "Distortion Correction Amount", "Lens"),
    I("LCec", 0, "Chromatic Aberration Correction", "Lens"),
    I("LCvc", 100, "Chromatic Aberration Amount", "Lens"),
    I("LCev", 0, "Vignette Correction", "Lens"),
    I("LCpv", 100, "Vignette Correction Amount", "Lens"),
    I("LMdb", 0, "Barrel Distortion Correction", "Lens"),
    I("LMdp", 0, "Midpoint Distortion Correction", "Lens"),
    I("LMda", 0, "Asymmetry Distortion Correction", "Lens"),
    I("LMvc", 100, "Vignette Corner Correction", "Lens"),
    I("LMvm", 0, "Vignette Midpoint Correction", "Lens"),
    I("LMcb", 0, "Blue Chromatic Aberration Correction", "Lens"),
    I("LMcr", 0, "Red Chromatic Aberration Correction", "Lens"),
    I("LMcB", 0, "Blue2 Chromatic Aberration Correction", "Lens"),
    I("LMcR", 0, "Red2 Chromatic Aberration Correction", "Lens"),
    // Defringe
    B("DFel", true, "Enable Defringe", "DFGr"),
    T("DFfr", "", "Defringe", "DFGr"),
    // Perspective transform
    B("Tfel", true, "Enable Transform", "TfGr"),
    I("Tfvp", 0, "Vertical Perspective", "TfGr"),
    I("Tfhp", 0, "Horizontal Perspective", "TfGr"),
    D("Tfrt", 0.0, "Perspective Rotate", "TfGr"),
    I("Tfas", 0, "Perspective Aspect", "TfGr"),
    I("Tfsc", 100, "Perspective Scale", "TfGr"),
    D("Tfxo", 0.0, "X Offset", "TfGr"),
    D("Tfyo", 0.0, "Y Offset", "TfGr"),
    B("Tfcc", false, "Constrain Crop", "TfGr"),
    // LUT
    B("LUen", true, "Enable LUT", "LUTG"),
    T("LutF", "None", "LUT File", "LUTG"),
    I("LutI", 100, "LUT Intensity", "LUTG"),
    I("Lutc", ColorManager::kProPhotoRGB, "LUT Color Space", "LUTG"),
    I("LutP", 1, "LUT Interpolation Method", "LUTG"),
    // Layer
    B("LyVi", true, "Layer Visible", "LyGr"),

    // Bookkeeping parameters of the filter base.
    misc(I("NLnl", 1, "Create New Layer", "Misc")),
    misc(I("BFsf", 0, "Suppress final rendering", "Misc")),
    {"SEna", R::TranslatedText, 0, QT_TRANSLATE_NOOP("QObject", "New Preset"), "Setting Name", 0, "Misc", true, false},
    {"SEca", R::TranslatedText, 0, QT_TRANSLATE_NOOP("QObject", "Custom"), "Setting Category", 0, "Misc", true, false},
    misc(T("SEde", "", "Setting Description", "Misc")),
    misc(I("SEus", 0, "Is a User Setting", "Misc")),
    misc(I("SEmo", 0, "Setting has been modified", "Misc")),
    {"SEls", R::Map, 0, nullptr, "Multi-language Setting Name", 0, "Misc", true, false},
    {"SElc", R::Map, 0, nullptr, "Multi-language Category Name", 0, "Misc", true, false},
    {"SEld", R::Map, 0, nullptr, "Multi-language Description", 0, "Misc", true, false},
    misc(I("RndS", 1, "Random Seed", "Misc")),
    misc(I("InOr", 0, "Input Orientation", "Misc")),
    misc(I("CUla", 0, "Current Layer", "Misc")),
};

#undef LV_OFF
#undef LV_NEUTRAL

// Run-time counterpart of fourCharCode, used for parameter codes, categories and the defaults of
// Code rows. Its result has to agree with the compile-time keys: for "BKpm" to be found under
// EditKey::DisplayMode, it must be 0x424B706D. QLatin1String wraps the characters without copying
// them and reads one character per byte.
int codeOf(const char *text)
{
    return MediaParams::stringToKey(QLatin1String(text));
}

// Sets the meta type and the default together, since the two must describe the same type. Each
// kind has its own case and returns; there is no default label, so a compiler that checks enum
// switches can report a kind added without a case. Such a kind would leave both outputs as the
// caller set them.
void typeAndDefault(const EditParameterRow &row, int *type, QVariant *value)
{
    switch (row.kind) {
    // The comparison yields a bool, so the QVariant holds a bool and agrees with the type; passing
    // the number itself would make it a double.
    case R::Bool:
        *type = QMetaType::Bool;
        *value = QVariant(row.number != 0);
        return;
    // The cast is needed for the same agreement, because number is a double: for "OvIn", 100.0
    // becomes the int 100.
    case R::Int:
        *type = QMetaType::Int;
        *value = QVariant(static_cast<int>(row.number));
        return;
    // The one numeric kind whose field goes into the QVariant as it is, so 0.3457 for "CFbx"
    // arrives without conversion.
    case R::Double:
        *type = QMetaType::Double;
        *value = QVariant(row.number);
        return;
    // Reads the literal as UTF-8 and makes a QString of its own, so from here on the value no
    // longer depends on the table's pointer.
    case R::Text:
        *type = QMetaType::QString;
        *value = QVariant(QString::fromUtf8(row.text));
        return;
    // The translation is looked up now and the result is stored, so a later change of language
    // does not reach this default until the table is registered again. The context "QObject" must
    // stay the same as in the QT_TRANSLATE_NOOP of the rows, or the lookup finds nothing and
    // returns the source text.
    case R::TranslatedText:
        *type = QMetaType::QString;
        *value = QVariant(QCoreApplication::translate("QObject", row.text));
        return;
    // The type is Int although the row holds text. The display mode's default "BKpp" is thus
    // registered as a number, in the same form as the keys.
    case R::Code:
        *type = QMetaType::Int;
        *value = QVariant(codeOf(row.text));
        return;
    // Neither the number nor the text of the row is read, as the default is an empty map whatever
    // they hold. The map type is still registered, so the parameter is known as a map before it
    // has entries.
    case R::Map:
        *type = QMetaType::QVariantMap;
        *value = QVariant(QVariantMap());
        return;
    // Type and default both come from the codec, so they fit each other without this file knowing
    // the stroke type. The codec is asked for at each registration and not remembered, so
    // registering again after it has been supplied replaces the text fallback. The text in the row
    // is not used in either branch.
    case R::StrokeList:
        if (const MediaParamsServices::ValueCodec *codec = MediaParamsServices::strokeListCodec()) {
            *type = codec->type;
            *value = codec->defaultValue;
        } else {
            // Without the stroke-list type a mask travels as its text.
            *type = QMetaType::QString;
            *value = QVariant(QString());
        }
        return;
    // Works like the stroke list, but the fallback is an empty QVariantList and not a text, so
    // code that handles both parameters without codecs meets two different types.
    case R::SpotFixList:
        if (const MediaParamsServices::ValueCodec *codec = MediaParamsServices::spotFixListCodec()) {
            *type = codec->type;
            *value = codec->defaultValue;
        } else {
            *type = QMetaType::QVariantList;
            *value = QVariant(QVariantList());
        }
        return;
    }
}
} // namespace

// Gives read access to the raw rows, whose codes and defaults are still in table form. The pointer
// refers to static data and must not be freed, and count must not be null because it is written
// unconditionally. A code is not a unique key here: "RndS" has two rows, one with filter mode kAll
// and one with 0, so a caller that indexes the rows by code has to choose between them.
const EditParameterRow *editParameterRows(int *count)
{
    *count = int(sizeof(kRows) / sizeof(kRows[0]));
    return kRows;
}

// Works on the registry it is given, so a separate registry can be filled without touching the
// shared one. Codecs and translators should be in place before the call, since each row's type and
// default are settled during it.
void registerEditParameters(ParameterRegistry &registry)
{
    // Table order matters where a code occurs twice. As registering again replaces a record, the
    // bookkeeping row of "RndS" near the end takes the place of the earlier one, and its filter
    // mode 0 is the one that stays.
    for (const EditParameterRow &row : kRows) {
        // Both are declared inside the loop so that nothing from the previous row can carry over
        // into this one.
        int type = 0;
        QVariant value;
        typeAndDefault(row, &type, &value);
        // Code and category are converted to ints here, while the filter mode already is one. For
        // "EXva" the call passes the key of "EXva", the int type, 0, "Vignette Amount", kAll, the
        // key of "Vigt", true and false. The name is passed untranslated, and it is no identifier:
        // "Highlights" belongs to "CFch", "DPhb" and "20hi".
        registry.registerParameter(codeOf(row.code), type, value, QString::fromUtf8(row.name),
                                   row.filterMode, codeOf(row.category), row.persistent,
                                   row.presetName);
    }
}

// Shorthand for the registry that ParameterRegistry::instance() returns. The same preconditions
// apply, and a second call is the way to refresh defaults after a codec or the language has
// changed.
void registerEditParameters()
{
    registerEditParameters(ParameterRegistry::instance());
}
