#pragma once

#include "DocumentModes.h"
#include "HostActions.h"

#include <cstdint>
#include <string>

namespace automation {

// One run of the enlargement over the target document: size and mode checks,
// the optional dialog pass, the canvas grown to hold the new size, the
// enlargement filter played on the background, every layer, every layer mask
// and every extra channel (text and shape layers are scaled instead), the
// canvas cut to the new size, the resolution, and the parameters recorded
// back into the action.
class EnlargementRun
{
public:
    // The name under which the filter plug-in's event is registered.
    static constexpr const char* FilterEvent = "Brackenfold Amplon 3";
    // The value under 'SSsh' that tells the enlargement application the
    // call comes from this plug-in ('ShSh', the application's default).
    static constexpr int32_t ScriptMarker = 0x53685368;

    // message's descriptor is replaced by the parameters the run used.
    explicit EnlargementRun(LvActionsMessage& message) : m_message(message), m_actions(message) {}

    // 0, a host code, '!BUM' (mode not taken) or '!IMP' (the canvas did
    // not grow as asked).
    int32_t execute();

    // Where the document's history stands, asked before the run's history
    // state begins.
    void noteHistory();
    // After a failed run, outside its history state: that state, which
    // holds every event the run played, is stepped back, so that the
    // document is as it was (a canvas grown, layers enlarged or not). Only
    // a run that got past its checks and its dialog pass changed the
    // document, and only one that added a state (where the host tells the
    // history's place) has one to step back; a step that does not bring the
    // history back is alerted.
    void giveDocumentBack() const;

    // A recorded length in whole pixels: pixels as they are, points ('#Rlt')
    // at the resolution, percent ('#Prc') of the reference length; rounded.
    static int32_t ScriptingUnitsToPixels(double value, uint32_t unit, double resolution, int32_t reference);

    // Whether a missing side is completed from the picture's proportions
    // (always, unless cleared). Cleared, a size of other proportions fitted
    // by cropping first crops every layer to the filter's crop box, in
    // pixels; only for a filter that knows that pass.
    void setKeepProportions(bool keep) { m_keepProportions = keep; }

private:
    // A length of the document in whole pixels at its resolution.
    int64_t documentPixels(uint32_t key) const;
    // The action's values over the document's own size and resolution; a
    // side the action leaves open follows the picture's proportions.
    void readScriptParameters();
    // Turns the target to the document's orientation when asked to.
    // true when the sides were swapped.
    bool autoRotate();
    void dialogPass();
    // Every value the dialog returns; one it lacks ends the run.
    void readDialogResult(const LvDescriptor* chosen);
    // Tells the user why the run stops: the plug-in's alert message, with
    // details saying what failed.
    void alert(const std::string& details) const;
    // The flatten the dialog pass (or the crop box query) works on, and its
    // undoing: the document has its layers again afterwards, or the run
    // ends. purpose names the pass in the alert of lost layers.
    void flattenForDialog() const;
    // Plays the select event on a history state; a failure is alerted,
    // naming the operation, and raised.
    void selectHistoryState(const LvReference& state, const char* operation) const;
    void restoreAfterDialog(int32_t layers, int32_t current, const char* purpose) const;
    // attempt above 0 pauses 125 ms times attempt before each host call.
    // The host's answer to the first of its calls that fails, 0 when none
    // does; only a descriptor the host cannot make raises.
    int32_t resizeCanvas(int64_t width, int64_t height, int attempt = 0) const;
    void resizeCanvasWithRetries(int64_t width, int64_t height) const;
    void renderEverything(const DocumentMode& mode);
    // What the filter's dialog starts with: the document's own size and
    // resolution, the amounts, the marker, the final rendering suppressed.
    HostActions::Descriptor dialogDescriptor() const;
    // The part of the host's progress bar one render fills (0 .. 1).
    struct Share
    {
        double start;
        double end;
    };
    // What a render takes: the original and the new size, the resolution,
    // the method, the amounts, the marker, the crop box. Masks and extra
    // channels take neither grain nor JPEG repair.
    enum class Target
    {
        Layer,
        Mask,
        Channel
    };
    HostActions::Descriptor playFilter(const Share& share, Target target = Target::Layer) const;
    bool croppingFit() const { return m_retarget == code("SSrm"); }
    // The crop box a render's filter reported, where it did.
    void readCropBox(const LvDescriptor* result);
    bool cropBoxEmpty() const { return !(m_cropLeft < m_cropRight && m_cropTop < m_cropBottom); }
    // Every layer cut to the crop box through the filter; the box becomes
    // the picture the enlargement starts from.
    void cropToRetarget();
    // Asks the filter for the crop box, on the flattened picture when the
    // document has layers.
    void queryCropArea();
    // Selects a layer, its mask, an extra channel or the composite; a layer
    // is checked to be current afterwards.
    void select(uint32_t what, int32_t index) const;
    static constexpr int SelectAttempts = 5;

    // A layer's visibility and locks: a hidden or locked layer takes no
    // filter, so each render shows and unlocks its layer, then puts the
    // user's state back.
    struct LayerState
    {
        bool visible = true;
        bool lockAll = false;
        bool lockPixels = false;
        bool lockTransparency = false;
    };
    LayerState layerState(int32_t index) const;
    bool hasSelection() const;
    // The background (index 0 of a document with one) has no locks.
    void setLayerState(int32_t index, const LayerState& from, const LayerState& to, bool background) const;
    // The filter played on the selected layer (and on its mask), visible and
    // unlocked for the time being.
    void renderLayer(int32_t index, bool background, const Share& share);
    // The part of the original picture that becomes the new size, in
    // pixels: the dialog's crop box when the source is fitted by cropping
    // ('SSrm') and the box holds pixels, else the whole picture.
    struct Box
    {
        int64_t left, top, right, bottom;
    };
    Box referenceBox() const;
    // Moves the selected text or shape layer by the box's top left and scales
    // it by the new size over the box; raises 'PARM' for an empty box.
    void scaleTargetLayer(const Box& box) const;
    // Moves the selected (target) layer; the caller selects it first.
    void moveTargetLayer(double dx, double dy) const;
    bool hasBackground() const { return m_actions.documentBoolean(m_actions.idOf("hasBackgroundLayer")); }
    // The current layer's index: the host counts its items from 1, the
    // background first.
    int32_t currentLayer() const { return m_actions.documentInteger(code("ItmI")) - (hasBackground() ? 1 : 0); }
    // The start or the end of a group: no pixels of its own.
    bool isGroupMarker(int32_t index) const;
    bool isSmartObject(int32_t index) const { return m_actions.answers(code("Lyr "), index, m_actions.idOf("smartObject")); }
    // The current layer, a text layer or one with a path of its own, is
    // scaled rather than enlarged.
    bool currentIsVector(int32_t index) const { return m_actions.layerHas(index, code("Txt ")) || currentLayerHasPath(); }
    // A path of the document that is neither a saved path nor the work
    // path is the current layer's own.
    bool currentLayerHasPath() const;
    void writeScriptParameters() const;
    // The user's choices, in the order both the dialog's descriptor and
    // the recorded action carry them.
    void putChoices(LvDescriptor* d) const;
    void pause(int ms) const;

    LvActionsMessage& m_message;
    HostActions m_actions;
    double m_resolution = 300.0;
    double m_targetResolution = 300.0;
    int64_t m_width = 0;
    int64_t m_height = 0;
    double m_targetWidth = 0;
    double m_targetHeight = 0;
    int32_t m_sharpen = 0;
    int32_t m_grain = 0;
    int32_t m_texture = 0;
    int32_t m_jpegRepair = 0;
    int32_t m_outputMethod = 0;
    int32_t m_outputAmount = 0;
    double m_outputRadius = 0;
    // The resize unit the action or the dialog gave, under 'SSru' for both
    // sides; the document's unit (pixels) until then. 1: the size is the
    // percentages below.
    uint32_t m_widthUnit = code("#Pxl");
    uint32_t m_heightUnit = code("#Pxl");
    double m_widthPercent = 100.0;
    double m_heightPercent = 100.0;
    bool m_autoRotate = true;
    // 'SSdi': the run enlarges a copy of the document and leaves the
    // original as it was.
    bool m_duplicate = false;
    // 'SSrm': how the source fits the new size; cropped to the crop box
    // unless the action or the dialog says otherwise.
    uint32_t m_retarget = code("SSrm");
    // Which side the user set last in the dialog; kept only.
    bool m_widthLastTouched = true;
    // What the action holds for others under 'Ssln', 'Sslc' and 'SEus',
    // recorded back as it was.
    std::string m_keptSsln;
    std::string m_keptSslc;
    bool m_keptSEus = false;
    int64_t m_newWidth = 0;
    int64_t m_newHeight = 0;
    // The action gave at least one of its keys ('SSpv' in the dialog pass).
    bool m_fromScript = false;
    // The crop box of the filter's dialog, fractions of the picture; every
    // render is told it and whether to crop to it (never in this run). A
    // run without the dialog has none (all edges 0): the application then
    // centres its own box, and the layer pass takes the whole picture.
    double m_cropLeft = 0, m_cropTop = 0, m_cropRight = 0, m_cropBottom = 0;
    bool m_cropToRetarget = false;
    // The document's composite channel, once its mode is known.
    uint32_t m_composite = 0;
    bool m_getCropArea = false;
    bool m_keepProportions = true;
    // The history's place before the run, where the host tells it; whether
    // the run has changed the document (its checks all passed).
    bool m_historyKnown = false;
    int32_t m_historyBefore = 0;
    bool m_changed = false;
};

} // namespace automation
