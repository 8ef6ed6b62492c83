#include "EnlargementRun.h"

#include "LocalizedStrings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace automation {

namespace {

// The host's own limits of a document.
constexpr int64_t MaxSide = 300000;
constexpr int32_t MaxLayers = 8000;
constexpr int32_t MaxChannels = 56;

bool usableResolution(double ppi)
{
    return std::isfinite(ppi) && ppi >= 1.0 && ppi <= 1e6;
}

} // namespace

void EnlargementRun::alert(const std::string& details) const
{
    m_actions.alert(LocalizedStrings::text(LocalizedStrings::AlertMessage), details);
}

void EnlargementRun::pause(int ms) const
{
    const int scaled = m_message.settleMs >= 0 ? std::min(ms, m_message.settleMs) : ms;
    if (scaled > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(scaled));
}

void EnlargementRun::readScriptParameters()
{
    m_targetWidth = double(m_width);
    m_targetHeight = double(m_height);
    m_widthUnit = m_heightUnit = code("#Pxl");
    m_targetResolution = m_resolution;
    const LvDescriptor* d = m_message.descriptor;
    if (!d)
        return;
    // 'SSrw' and 'SSrh' are plain numbers; where the host holds one as a
    // unit float (as the run records it), its number is the length and its
    // unit field the resize unit. 'SSrr' the other way round.
    auto length = [&](uint32_t key, double& value) {
        return m_actions.readFloat(d, key, value) || m_actions.readUnitFloat(d, key, value);
    };
    auto resolution = [&](uint32_t key, double& value) {
        return m_actions.readUnitFloat(d, key, value) || m_actions.readFloat(d, key, value);
    };
    auto integer = [&](uint32_t key, int32_t& value) { return m_actions.readInteger(d, key, value); };
    auto number = [&](uint32_t key, double& value) { return m_actions.readFloat(d, key, value); };
    auto flag = [&](uint32_t key, bool& value) { return m_actions.readBoolean(d, key, value); };
    auto text = [&](uint32_t key, std::string& value) { return m_actions.readString(d, key, value, 1024); };
    auto any = [&](bool read) {
        m_fromScript = m_fromScript || read;
        return read;
    };
    const bool widthRead = any(length(code("SSrw"), m_targetWidth));
    const bool heightRead = any(length(code("SSrh"), m_targetHeight));
    int32_t unit = 0;
    if (any(integer(code("SSru"), unit)))
        m_heightUnit = m_widthUnit = uint32_t(unit);
    const bool widthPercentRead = any(number(code("SSpw"), m_widthPercent));
    const bool heightPercentRead = any(number(code("SSph"), m_heightPercent));
    any(resolution(code("SSrr"), m_targetResolution));
    any(flag(code("SSa8"), m_autoRotate));
    any(flag(code("SSdi"), m_duplicate));
    int32_t method = 0;
    if (any(integer(code("SSrm"), method)))
        m_retarget = uint32_t(method);
    any(integer(code("SSom"), m_outputMethod));
    any(integer(code("SSoa"), m_outputAmount));
    any(number(code("SSso"), m_outputRadius));
    any(integer(code("SSha"), m_sharpen));
    any(integer(code("Ssgr"), m_grain));
    any(integer(code("Ssta"), m_texture));
    any(integer(code("Ssar"), m_jpegRepair));
    any(text(code("Ssln"), m_keptSsln));
    any(text(code("Sslc"), m_keptSslc));
    any(flag(code("SEus"), m_keptSEus));

    // A side the action leaves open keeps the picture's proportions.
    const bool widthGiven = widthRead || widthPercentRead;
    const bool heightGiven = heightRead || heightPercentRead;
    const double ratio = double(m_width) / double(m_height);
    if (m_keepProportions && !widthGiven)
    {
        m_widthUnit = m_heightUnit;
        m_targetWidth = m_widthUnit == code("#Prc") ? m_targetHeight : std::floor(m_targetHeight * ratio + 0.5);
    }
    if (m_keepProportions && !heightGiven)
    {
        m_heightUnit = m_widthUnit;
        m_targetHeight = m_heightUnit == code("#Prc") ? m_targetWidth : std::floor(m_targetWidth / ratio + 0.5);
    }
}

bool EnlargementRun::autoRotate()
{
    if (!m_autoRotate)
        return false;
    const bool wide = m_height < m_width, high = m_width < m_height;
    if (!(wide && m_targetHeight > m_targetWidth) && !(high && m_targetWidth > m_targetHeight))
        return false;
    std::swap(m_targetWidth, m_targetHeight);
    return true;
}

int32_t EnlargementRun::ScriptingUnitsToPixels(double value, uint32_t unit, double resolution, int32_t reference)
{
    if (unit == code("#Prc"))
        value = double(reference) * value * 0.01;
    else if (unit == code("#Rlt"))
        value = std::floor(value * resolution / 72.0 + 0.5);
    const double pixels = std::floor(value + 0.5);
    // A length no int32 holds (or no number) has no pixels to give.
    if (!(pixels >= double(INT32_MIN) && pixels <= double(INT32_MAX)))
        return 0;
    return int32_t(pixels);
}

int64_t EnlargementRun::documentPixels(uint32_t key) const
{
    uint32_t unit = 0;
    const double length = m_actions.documentLength(key, unit);
    // A length no document has (no number, or none an int32 holds) gives 0,
    // which every size check refuses.
    return ScriptingUnitsToPixels(length, unit, m_resolution, 0);
}

void EnlargementRun::flattenForDialog() const
{
    try
    {
        m_actions.play(code("FltI"), nullptr);
    }
    catch (const ActionFailure& failure)
    {
        alert("sPSActionControl->Play(eventFlattenImage) failed in PlayFlattenDocument(). error = " +
              std::to_string(failure.code));
        throw;
    }
}

void EnlargementRun::selectHistoryState(const LvReference& state, const char* operation) const
{
    try
    {
        auto d = m_actions.make();
        m_actions.putReference(d.get(), code("null"), state);
        m_actions.play(code("slct"), d.get());
    }
    catch (const ActionFailure& failure)
    {
        alert(std::string("sPSActionControl->Play(eventSelect) failed in ") + operation + "(). error = " +
              std::to_string(failure.code));
        throw;
    }
}

void EnlargementRun::restoreAfterDialog(int32_t layers, int32_t current, const char* purpose) const
{
    // The current history state is selected, which on some hosts takes the
    // flatten back. One step back in the history follows only when that
    // select left the history where it was: a second step would undo the
    // user's own last edit. The document must then hold its layers again,
    // or the renders would enlarge the flattened picture alone.
    const int32_t flat = m_actions.documentInteger(code("NmbL"));
    int32_t before = 0, after = 0;
    const bool placed = m_actions.historyIndex(before);
    selectHistoryState(HostActions::property(code("HstS"), code("CrnH")), "PlayDeleteCurrentHistoryState");
    bool stepBack = false;
    if (placed && m_actions.historyIndex(after))
    {
        stepBack = after == before;
    }
    else
    {
        // Unless the layers are plainly back (the flattened picture had
        // another count), the step back is taken.
        HostActions::log("the host does not tell the history state; the layer count decides the step back");
        stepBack = flat == layers || m_actions.documentInteger(code("NmbL")) != layers;
    }
    if (stepBack)
        selectHistoryState(HostActions::ordinal(code("HstS"), code("Prvs")), "PlayHistoryStepBackwards");
    if (m_actions.documentInteger(code("NmbL")) != layers)
    {
        alert(std::string("The document's layers could not be restored after ") + purpose + ".");
        throw ActionFailure{int32_t(code("CANT"))};
    }
    if (current >= 0)
        select(code("Lyr "), current);
}

void EnlargementRun::noteHistory()
{
    m_historyKnown = m_actions.historyIndex(m_historyBefore);
}

void EnlargementRun::giveDocumentBack() const
{
    // A run that ended in its checks or its dialog pass changed nothing, or
    // put back itself what it changed.
    if (!m_changed)
        return;
    int32_t after = 0;
    const bool told = m_historyKnown && m_actions.historyIndex(after);
    if (told && after <= m_historyBefore)
        return;
    HostActions::log("the run failed: its history state is stepped back, the document is as it was");
    try
    {
        selectHistoryState(HostActions::ordinal(code("HstS"), code("Prvs")), "GiveDocumentBack");
    }
    catch (const ActionFailure&)
    {
        return;
    }
    int32_t now = 0;
    if (told && m_actions.historyIndex(now) && now != m_historyBefore)
        alert("The document could not be given back as it was before the enlargement.");
}

void EnlargementRun::dialogPass()
{
    // The dialog starts from the document's own size and resolution and the
    // whole picture as its crop box.
    m_targetWidth = double(m_width);
    m_targetHeight = double(m_height);
    m_widthUnit = m_heightUnit = code("#Pxl");
    m_targetResolution = m_resolution;
    m_cropToRetarget = false;
    m_cropLeft = m_cropTop = 0.0;
    m_cropRight = m_cropBottom = 1.0;
    // The dialog shows the whole picture: the document is flattened for it
    // and has its layers back afterwards.
    const int32_t layers = m_actions.documentInteger(code("NmbL"));
    const int32_t current = currentLayer();
    flattenForDialog();
    // A cancelled dialog, or an answer the run cannot take, leaves the
    // document as it was, layers and all.
    auto giveLayersBack = [&] {
        try
        {
            restoreAfterDialog(layers, current, "the dialog");
        }
        catch (const ActionFailure&)
        {
        }
    };
    try
    {
        setLayerState(0, layerState(0), LayerState(), true);
        const auto asked = dialogDescriptor();
        const auto chosen = m_actions.playForResult(m_actions.eventOf(FilterEvent), asked.get(), 1);
        readDialogResult(chosen.get());
    }
    catch (const ActionFailure&)
    {
        giveLayersBack();
        throw;
    }
    restoreAfterDialog(layers, current, "the dialog");
}

void EnlargementRun::putChoices(LvDescriptor* d) const
{
    m_actions.putBoolean(d, code("SSdi"), m_duplicate);
    m_actions.putBoolean(d, code("SSa8"), m_autoRotate);
    m_actions.putInteger(d, code("SSrm"), int32_t(m_retarget));
    m_actions.putInteger(d, code("SSom"), m_outputMethod);
    m_actions.putInteger(d, code("SSoa"), m_outputAmount);
    m_actions.putFloat(d, code("SSso"), m_outputRadius);
    m_actions.putInteger(d, code("SSha"), m_sharpen);
    m_actions.putInteger(d, code("Ssgr"), m_grain);
    m_actions.putInteger(d, code("Ssta"), m_texture);
    m_actions.putInteger(d, code("Ssar"), m_jpegRepair);
}

HostActions::Descriptor EnlargementRun::dialogDescriptor() const
{
    auto d = m_actions.make();
    m_actions.putBoolean(d.get(), code("SScp"), false);
    m_actions.putBoolean(d.get(), code("SSpv"), m_fromScript);
    m_actions.putInteger(d.get(), code("SSow"), int32_t(m_width));
    m_actions.putInteger(d.get(), code("SSoh"), int32_t(m_height));
    m_actions.putFloat(d.get(), code("SSor"), m_resolution);
    m_actions.putFloat(d.get(), code("SSrw"), double(m_width));
    m_actions.putFloat(d.get(), code("SSrh"), double(m_height));
    m_actions.putFloat(d.get(), code("SSrr"), m_targetResolution);
    putChoices(d.get());
    m_actions.putInteger(d.get(), code("SSsh"), ScriptMarker);
    m_actions.putBoolean(d.get(), code("BFsf"), true);
    return d;
}

void EnlargementRun::readDialogResult(const LvDescriptor* c)
{
    m_targetWidth = m_actions.getFloat(c, code("SSrw"));
    m_targetHeight = m_actions.getFloat(c, code("SSrh"));
    m_widthPercent = m_actions.getFloat(c, code("SSpw"));
    m_heightPercent = m_actions.getFloat(c, code("SSph"));
    m_heightUnit = m_widthUnit = uint32_t(m_actions.getInteger(c, code("SSru")));
    m_targetResolution = m_actions.getFloat(c, code("SSrr"));
    m_duplicate = m_actions.getBoolean(c, code("SSdi"));
    m_autoRotate = m_actions.getBoolean(c, code("SSa8"));
    m_retarget = uint32_t(m_actions.getInteger(c, code("SSrm")));
    m_outputMethod = m_actions.getInteger(c, code("SSom"));
    m_outputAmount = m_actions.getInteger(c, code("SSoa"));
    m_outputRadius = m_actions.getFloat(c, code("SSso"));
    m_sharpen = m_actions.getInteger(c, code("SSha"));
    m_grain = m_actions.getInteger(c, code("Ssgr"));
    m_texture = m_actions.getInteger(c, code("Ssta"));
    m_jpegRepair = m_actions.getInteger(c, code("Ssar"));
    m_widthLastTouched = m_actions.getBoolean(c, code("SSwl"));
    m_cropLeft = m_actions.getFloat(c, code("Sscl"));
    m_cropTop = m_actions.getFloat(c, code("Ssct"));
    m_cropRight = m_actions.getFloat(c, code("Sscr"));
    m_cropBottom = m_actions.getFloat(c, code("Sscb"));
    // The crop box goes to every render as it stands (the filter and the
    // layer pass hold it inside the picture); an edge that is no number
    // has no place at all.
    for (const double edge : {m_cropLeft, m_cropTop, m_cropRight, m_cropBottom})
        if (!std::isfinite(edge))
            throw ActionFailure{int32_t(code("PARM"))};
}

int32_t EnlargementRun::resizeCanvas(int64_t width, int64_t height, int attempt) const
{
    // A later attempt gives the busy host time before each of its calls.
    auto settle = [&] { pause(125 * attempt); };
    settle();
    auto d = m_actions.make();
    try
    {
        settle();
        m_actions.putPixels(d.get(), code("Wdth"), double(width));
        settle();
        m_actions.putPixels(d.get(), code("Hght"), double(height));
        settle();
        m_actions.putEnumerated(d.get(), code("Hrzn"), code("HrzL"), code("Left"));
        settle();
        m_actions.putEnumerated(d.get(), code("Vrtc"), code("VrtL"), code("Top "));
        // The added area is white, whatever the host's background colour.
        settle();
        const uint32_t extension = m_actions.eventOf("canvasExtensionColorType");
        settle();
        m_actions.putEnumerated(d.get(), extension, extension, code("Wht "));
        settle();
        m_actions.play(code("CnvS"), d.get());
    }
    catch (const ActionFailure& failure)
    {
        // The host's answer is the caller's to judge: a busy host is asked
        // again, a refusal is found by the size check.
        return failure.code;
    }
    return 0;
}

void EnlargementRun::resizeCanvasWithRetries(int64_t width, int64_t height) const
{
    // The host may still be busy with the last render: up to nine more
    // attempts, each after a longer pause.
    for (int attempt = 0;; ++attempt)
    {
        const int32_t result = resizeCanvas(width, height, attempt);
        if (result == 0)
            return;
        if (attempt == 9)
            throw ActionFailure{result};
        pause(125 * (attempt + 1));
    }
}

void EnlargementRun::select(uint32_t what, int32_t index) const
{
    // A document of its background alone has no layer to select: the
    // background is the target.
    if (what == code("Lyr ") && m_actions.documentInteger(code("NmbL")) == 0)
        return;
    auto d = m_actions.make();
    // A layer or an extra channel by its index, the current layer's mask,
    // or the colour channels together.
    const LvReference reference = what == code("Lyr ") || what == code("Chnl") ? HostActions::byIndex(what, index)
                                  : what == code("Msk ") ? HostActions::enumerated(code("Chnl"), code("Chnl"), code("Msk "))
                                                         : HostActions::enumerated(code("Chnl"), code("Chnl"), what);
    m_actions.putReference(d.get(), code("null"), reference);
    // Selected for the run's work, never shown by the selection.
    m_actions.putBoolean(d.get(), code("MkVs"), false);
    // A host may leave another layer current; the filter must not run on
    // it. Asked again a few times, then the run ends.
    for (int attempt = 0;; ++attempt)
    {
        m_actions.play(code("slct"), d.get());
        if (what != code("Lyr ") || currentLayer() == index)
            return;
        if (attempt == SelectAttempts - 1)
            throw ActionFailure{int32_t(code("CANT"))};
    }
}

HostActions::Descriptor EnlargementRun::playFilter(const Share& share, Target target) const
{
    const bool pixelsOnly = target != Target::Layer;
    auto d = m_actions.make();
    m_actions.putInteger(d.get(), code("SSow"), int32_t(m_width));
    m_actions.putInteger(d.get(), code("SSoh"), int32_t(m_height));
    m_actions.putFloat(d.get(), code("SSrw"), double(m_newWidth));
    m_actions.putFloat(d.get(), code("SSrh"), double(m_newHeight));
    m_actions.putFloat(d.get(), code("SSrr"), m_targetResolution);
    m_actions.putInteger(d.get(), code("SSrm"), int32_t(m_retarget));
    m_actions.putInteger(d.get(), code("SSom"), m_outputMethod);
    m_actions.putInteger(d.get(), code("SSoa"), m_outputAmount);
    m_actions.putFloat(d.get(), code("SSso"), m_outputRadius);
    m_actions.putInteger(d.get(), code("SSha"), m_sharpen);
    m_actions.putInteger(d.get(), code("Ssta"), m_texture);
    m_actions.putInteger(d.get(), code("Ssar"), pixelsOnly ? 0 : m_jpegRepair);
    m_actions.putInteger(d.get(), code("Ssgr"), pixelsOnly ? 0 : m_grain);
    auto progress = [&] {
        m_actions.putFloat(d.get(), code("Ssps"), share.start);
        m_actions.putFloat(d.get(), code("Sspe"), share.end);
    };
    if (target != Target::Channel)
        progress();
    m_actions.putInteger(d.get(), code("SSsh"), ScriptMarker);
    m_actions.putBoolean(d.get(), code("BFsf"), false);
    // Only a run that showed no dialog renders scripted: after the dialog the
    // filter takes the crop box the user chose there.
    m_actions.putBoolean(d.get(), code("SScp"), m_message.playOption != 1);
    m_actions.putBoolean(d.get(), code("Sscx"), m_cropToRetarget);
    m_actions.putBoolean(d.get(), code("Sscy"), m_getCropArea);
    m_actions.putFloat(d.get(), code("Sscl"), m_cropLeft);
    m_actions.putFloat(d.get(), code("Ssct"), m_cropTop);
    m_actions.putFloat(d.get(), code("Sscr"), m_cropRight);
    m_actions.putFloat(d.get(), code("Sscb"), m_cropBottom);
    if (target == Target::Channel)
        progress();
    // No dialog: the filter renders with the values put above (0).
    return m_actions.playForAnyResult(m_actions.eventOf(FilterEvent), d.get(), 0);
}

void EnlargementRun::readCropBox(const LvDescriptor* result)
{
    // Fractions of the picture after a render, pixels for the crop pass and
    // the query: only numbers are taken, their use bounds them.
    const std::pair<uint32_t, double*> edges[] = {
        {code("Sscl"), &m_cropLeft}, {code("Ssct"), &m_cropTop}, {code("Sscr"), &m_cropRight}, {code("Sscb"), &m_cropBottom}};
    for (const auto& [key, edge] : edges)
        if (m_actions.has(result, key))
        {
            const double v = m_actions.getFloat(result, key);
            if (std::isfinite(v) && std::fabs(v) <= double(MaxSide))
                *edge = v;
        }
}


EnlargementRun::Box EnlargementRun::referenceBox() const
{
    const Box whole{0, 0, m_width, m_height};
    if (!croppingFit())
        return whole;
    auto at = [](double fraction, int64_t length) {
        return std::clamp<int64_t>(int64_t(std::floor(fraction * double(length) + 0.5)), 0, length);
    };
    const Box box{at(m_cropLeft, m_width), at(m_cropTop, m_height), at(m_cropRight, m_width), at(m_cropBottom, m_height)};
    // No box (a run without the dialog, before any render reported one):
    // the application then sizes the whole picture, and so do the text and
    // shape layers.
    if (box.right <= box.left || box.bottom <= box.top)
        return whole;
    return box;
}

void EnlargementRun::scaleTargetLayer(const Box& box) const
{
    if (box.right <= box.left || box.bottom <= box.top)
        throw ActionFailure{int32_t(code("PARM"))};
    // The box's top left goes to the canvas's; a box at the origin needs no
    // step.
    if (box.left != 0 || box.top != 0)
        moveTargetLayer(-double(box.left), -double(box.top));
    // Text and shapes stay sharp: transformed, not resampled, about the
    // canvas's origin, where the box's corner now is (about the layer's own
    // corner, text away from the box's corner would not move with the
    // picture).
    // The layer is the target: it was selected for this.
    auto d = m_actions.make();
    m_actions.putReference(d.get(), code("null"), HostActions::ordinal(code("Lyr "), code("Trgt")));
    m_actions.putEnumerated(d.get(), code("FTcs"), code("QCSt"), code("Qcsa"));
    auto origin = m_actions.make();
    m_actions.putPixels(origin.get(), code("Hrzn"), 0.0);
    m_actions.putPixels(origin.get(), code("Vrtc"), 0.0);
    m_actions.putObject(d.get(), code("Pstn"), code("Pnt "), origin.get());
    m_actions.putPercent(d.get(), code("Wdth"), 100.0 * double(m_newWidth) / double(box.right - box.left));
    m_actions.putPercent(d.get(), code("Hght"), 100.0 * double(m_newHeight) / double(box.bottom - box.top));
    m_actions.play(code("Trnf"), d.get());
}

void EnlargementRun::moveTargetLayer(double dx, double dy) const
{
    auto d = m_actions.make();
    m_actions.putReference(d.get(), code("null"), HostActions::ordinal(code("Lyr "), code("Trgt")));
    auto offset = m_actions.make();
    m_actions.putPixels(offset.get(), code("Hrzn"), dx);
    m_actions.putPixels(offset.get(), code("Vrtc"), dy);
    m_actions.putObject(d.get(), code("T   "), code("Ofst"), offset.get());
    m_actions.play(code("move"), d.get());
}

EnlargementRun::LayerState EnlargementRun::layerState(int32_t index) const
{
    LayerState state;
    // A document of its background alone has no layer state to tell: shown
    // and unlocked, as the host treats it.
    if (m_actions.documentInteger(code("NmbL")) == 0)
        return state;
    state.visible = m_actions.layerBoolean(index, code("Vsbl"));
    const uint32_t locking = m_actions.idOf("layerLocking");
    const auto locks = m_actions.getObject(m_actions.property(code("Lyr "), index, locking).get(), locking, locking);
    state.lockAll = m_actions.getBoolean(locks.get(), m_actions.idOf("protectAll"));
    state.lockPixels = m_actions.getBoolean(locks.get(), m_actions.idOf("protectComposite"));
    state.lockTransparency = m_actions.layerBoolean(index, code("PrsT"));
    return state;
}

bool EnlargementRun::isGroupMarker(int32_t index) const
{
    const uint32_t section = m_actions.layerEnumerated(index, m_actions.idOf("layerSection"));
    return section == m_actions.idOf("layerSectionStart") || section == m_actions.idOf("layerSectionEnd");
}

bool EnlargementRun::currentLayerHasPath() const
{
    const int32_t paths = m_actions.documentInteger(code("NmbP"));
    if (paths <= 0)
        return false;
    int32_t reached = 0;
    for (int32_t index = 1; index <= paths && m_actions.answers(code("Path"), index, code("Path")); ++index)
        ++reached;
    if (reached < paths && m_actions.answers(code("Path"), 0, code("WrPt")))
        ++reached;
    return reached < paths;
}

bool EnlargementRun::hasSelection() const
{
    try
    {
        return m_actions.documentBoolean(code("fsel"));
    }
    catch (const ActionFailure&)
    {
        // A host that cannot tell is asked to deselect anyway.
        return true;
    }
}

void EnlargementRun::setLayerState(int32_t index, const LayerState& from, const LayerState& to, bool background) const
{
    // The layer is current for its steps, unless it is the background or a
    // group's marker.
    if (!background && !isGroupMarker(index) && currentLayer() != index)
        select(code("Lyr "), index);
    const LvReference layer = HostActions::byIndex(code("Lyr "), index);
    if (from.visible != to.visible)
    {
        // Shown or hidden as a list of layers, this one alone.
        auto d = m_actions.make();
        m_actions.putReferenceList(d.get(), code("null"), &layer, 1);
        m_actions.play(to.visible ? code("Shw ") : code("Hd  "), d.get());
    }
    if (background)
        return;
    // Every lock as it is to be, in one step: a layer the user locked in
    // two ways gets both back.
    if (from.lockAll != to.lockAll || from.lockPixels != to.lockPixels || from.lockTransparency != to.lockTransparency)
    {
        const uint32_t locking = m_actions.idOf("layerLocking");
        auto locks = m_actions.make();
        m_actions.putBoolean(locks.get(), m_actions.idOf("protectAll"), to.lockAll);
        m_actions.putBoolean(locks.get(), m_actions.idOf("protectComposite"), to.lockPixels);
        m_actions.putBoolean(locks.get(), m_actions.idOf("protectTransparency"), to.lockTransparency);
        auto changed = m_actions.make();
        m_actions.putObject(changed.get(), locking, locking, locks.get());
        auto d = m_actions.make();
        m_actions.putReference(d.get(), code("null"), layer);
        m_actions.putObject(d.get(), code("T   "), code("Lyr "), changed.get());
        m_actions.play(code("setd"), d.get());
    }
}

void EnlargementRun::renderLayer(int32_t index, bool background, const Share& share)
{
    const LayerState saved = layerState(index);
    const LayerState forFilter;
    setLayerState(index, saved, forFilter, background);
    try
    {
        const auto layerResult = playFilter(share);
        HostActions::Descriptor maskResult;
        if (m_actions.layerBoolean(index, code("UsrM")))
        {
            select(code("Msk "), index);
            maskResult = playFilter(share, Target::Mask);
            // Back to the colour channels: the mask is no target of what
            // follows.
            if (m_composite)
                select(m_composite, 0);
        }
        // The next render is told the box this one's filter left (the
        // mask's play, where it reports one, has the last word).
        readCropBox(layerResult.get());
        readCropBox(maskResult.get());
    }
    catch (const ActionFailure&)
    {
        // The user's layer as it was, as far as the host lets us.
        try
        {
            setLayerState(index, forFilter, saved, background);
        }
        catch (const ActionFailure&)
        {
        }
        throw;
    }
    setLayerState(index, forFilter, saved, background);
}

void EnlargementRun::renderEverything(const DocumentMode& mode)
{
    const int32_t layers = m_actions.documentInteger(code("NmbL"));
    // The user's layer is current again once every layer is done.
    const int32_t current = currentLayer();
    const bool background = hasBackground();
    // The document's channels beyond its mode's colour channels.
    const int32_t extras = std::max(0, m_actions.documentInteger(code("NmbO")) - mode.colourChannels);
    // Each layer and extra channel fills its equal share of the host's
    // progress bar, so the bar runs once over the whole document.
    const int32_t planned = (background ? 1 : 0) + layers + extras;
    int32_t done = 0;
    auto nextShare = [&] {
        const Share share{double(done) / planned, double(done + 1) / planned};
        ++done;
        return share;
    };
    // Taken once, before any render reports a crop box of its own.
    const Box box = referenceBox();
    for (int32_t index = background ? 0 : 1; index <= layers; ++index)
    {
        const Share share = nextShare();
        // A layer mask is pixels to enlarge, on a group or a text layer too.
        const bool masked = m_actions.layerBoolean(index, code("UsrM"));
        if (!masked && isGroupMarker(index))
            continue; // a group's markers hold no pixels
        select(code("Lyr "), index);
        if (!masked && currentIsVector(index))
        {
            // Shown and unlocked for its transform, as for a render, and as
            // the user had it afterwards. A layer the host will not
            // transform keeps its size; the rest of the document goes on.
            const LayerState saved = layerState(index);
            const LayerState forTransform;
            setLayerState(index, saved, forTransform, false);
            try
            {
                scaleTargetLayer(box);
            }
            catch (const ActionFailure&)
            {
            }
            setLayerState(index, forTransform, saved, false);
            continue;
        }
        renderLayer(index, background && index == 0, share);
    }
    for (int32_t channel = 1; channel <= extras; ++channel)
    {
        const Share share = nextShare();
        select(code("Chnl"), channel);
        playFilter(share, Target::Channel);
    }
    // Back from the last extra channel to the colour channels.
    if (extras > 0)
        select(mode.composite, 0);
    if (current >= (background ? 0 : 1) && current <= layers)
        select(code("Lyr "), current);
}

void EnlargementRun::queryCropArea()
{
    const int32_t layers = m_actions.documentInteger(code("NmbL"));
    const int32_t current = currentLayer();
    m_cropToRetarget = false;
    m_getCropArea = true;
    if (layers != 0 && croppingFit())
    {
        // The box is found on the whole picture; the layers come back after.
        flattenForDialog();
        select(code("Lyr "), 0);
        renderLayer(0, true, Share{0.0, 1.0});
        restoreAfterDialog(layers, current, "the crop box");
        return;
    }
    select(code("Lyr "), 0);
    renderLayer(0, true, Share{0.0, 1.0});
}

void EnlargementRun::cropToRetarget()
{
    if (cropBoxEmpty())
        queryCropArea();
    else if (m_cropRight <= 1.0 && m_cropBottom <= 1.0)
    {
        // The dialog's box is in fractions of the picture; this pass cuts
        // whole pixels.
        const Box box = referenceBox();
        m_cropLeft = double(box.left);
        m_cropTop = double(box.top);
        m_cropRight = double(box.right);
        m_cropBottom = double(box.bottom);
    }
    if (cropBoxEmpty())
    {
        m_getCropArea = false;
        return;
    }
    const int32_t layers = m_actions.documentInteger(code("NmbL"));
    const int32_t current = currentLayer();
    const bool background = hasBackground();
    const int64_t keptWidth = m_newWidth, keptHeight = m_newHeight;
    // The box's size in whole pixels, as the filter's edges give it now.
    auto boxSize = [this](int64_t& width, int64_t& height) {
        width = int64_t(std::floor(m_cropRight - m_cropLeft + 0.5));
        height = int64_t(std::floor(m_cropBottom - m_cropTop + 0.5));
        if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
            throw ActionFailure{int32_t(code("PARM"))};
    };
    boxSize(m_newWidth, m_newHeight);
    m_cropToRetarget = true;
    m_getCropArea = false;
    if (background)
    {
        select(code("Lyr "), 0);
        renderLayer(0, true, Share{0.0, 1.0});
    }
    for (int32_t index = 1; index <= layers; ++index)
    {
        const bool masked = m_actions.layerBoolean(index, code("UsrM"));
        if (!masked && isGroupMarker(index))
            continue;
        select(code("Lyr "), index);
        if (!masked && currentIsVector(index))
            moveTargetLayer(-m_cropLeft, -m_cropTop);
        else
            renderLayer(index, false, Share{0.0, 1.0});
    }
    if (current >= 0)
        select(code("Lyr "), current);
    // The cropped picture is what the enlargement starts from.
    boxSize(m_width, m_height);
    m_newWidth = keptWidth;
    m_newHeight = keptHeight;
    m_cropToRetarget = false;
    m_getCropArea = false;
    // The box now is the whole picture; the layer pass takes its fractions.
    m_cropLeft = m_cropTop = 0.0;
    m_cropRight = m_cropBottom = 1.0;
}

void EnlargementRun::writeScriptParameters() const
{
    // A new descriptor of what the run used takes the place of the action's:
    // nothing of an earlier recording is left over.
    auto d = m_actions.make();
    // The sides carry the resize unit in their unit field.
    m_actions.putUnitFloat(d.get(), code("SSrw"), m_widthUnit, m_targetWidth);
    m_actions.putUnitFloat(d.get(), code("SSrh"), m_heightUnit, m_targetHeight);
    // A resolution left as the document's is not recorded: the action then
    // keeps the resolution of whatever document it plays on.
    if (std::fabs(m_targetResolution - m_resolution) > 0.001)
        m_actions.putFloat(d.get(), code("SSrr"), m_targetResolution);
    m_actions.putInteger(d.get(), code("SSru"), int32_t(m_heightUnit));
    m_actions.putFloat(d.get(), code("SSph"), m_heightPercent);
    m_actions.putFloat(d.get(), code("SSpw"), m_widthPercent);
    putChoices(d.get());
    m_actions.putString(d.get(), code("Ssln"), m_keptSsln);
    m_actions.putString(d.get(), code("Sslc"), m_keptSslc);
    m_actions.putBoolean(d.get(), code("SEus"), m_keptSEus);
    // The host keeps the new one as the action's parameters and frees it;
    // the old one is the plug-in's to free.
    if (m_message.descriptor)
        m_message.procs->freeDescriptor(m_message.host, m_message.descriptor);
    m_message.descriptor = d.release();
}

int32_t EnlargementRun::execute()
{
    try
    {
        try
        {
            m_resolution = m_actions.documentFloat(code("Rslt"));
        }
        catch (const ActionFailure&)
        {
            m_resolution = 300.0;
        }
        if (!usableResolution(m_resolution))
            m_resolution = 300.0;
        // The size is the one query the user is told about when it fails.
        auto side = [&](uint32_t key, const char* name) {
            try
            {
                return documentPixels(key);
            }
            catch (const ActionFailure& failure)
            {
                alert(std::string("PIUGetInfo(") + name + ") failed in GetCanvasSize(). error = " +
                      std::to_string(failure.code));
                throw;
            }
        };
        m_width = side(code("Wdth"), "keyWidth");
        m_height = side(code("Hght"), "keyHeight");
        if (m_width <= 0 || m_height <= 0 || m_width > MaxSide || m_height > MaxSide)
            return int32_t(code("PARM"));
        readScriptParameters();

        const int32_t layers = m_actions.documentInteger(code("NmbL"));
        const int32_t channels = m_actions.documentInteger(code("NmbO"));
        // Counts past what a document can hold would have the run play its
        // filter for ever.
        if (layers < 0 || layers > MaxLayers || channels < 0 || channels > MaxChannels)
            return int32_t(code("PARM"));
        for (int32_t index = 0; index <= layers; ++index)
            if ((index > 0 || hasBackground()) && isSmartObject(index))
            {
                alert(LocalizedStrings::text(LocalizedStrings::SmartObjects));
                return 0;
            }
        uint32_t modeCode = 0;
        try
        {
            modeCode = m_actions.documentEnumerated(code("Md  "));
        }
        catch (const ActionFailure& failure)
        {
            alert(LocalizedStrings::text(LocalizedStrings::UnsupportedMode));
            throw;
        }
        const DocumentMode* mode = DocumentModes::find(modeCode);
        if (!mode)
        {
            alert(LocalizedStrings::text(LocalizedStrings::UnsupportedMode));
            return int32_t(code("!BUM"));
        }
        m_composite = mode->composite;
        autoRotate();
        if (m_message.playOption == 1)
            dialogPass();

        // The new size: percentages of the document's (a copy has the same
        // size), or the target as it stands. The action's target itself is
        // recorded back unchanged.
        const bool percentages = m_heightUnit == 1;
        const double newWidth = percentages ? std::floor(double(m_width) * m_widthPercent / 100.0 + 0.5) : m_targetWidth;
        const double newHeight =
            percentages ? std::floor(double(m_height) * m_heightPercent / 100.0 + 0.5) : m_targetHeight;
        // Recorded and chosen values come from the action: checked as numbers
        // before they become sizes.
        if (!(newWidth >= 0.5 && newWidth < MaxSide + 0.5) || !(newHeight >= 0.5 && newHeight < MaxSide + 0.5) ||
            !usableResolution(m_targetResolution))
            return int32_t(code("PARM"));
        m_newWidth = int64_t(std::floor(newWidth + 0.5));
        m_newHeight = int64_t(std::floor(newHeight + 0.5));
        const int64_t wide = std::max(m_newWidth, m_width);
        const int64_t high = std::max(m_newHeight, m_height);
        // Only once every check has passed, so that a refused run leaves no
        // stray copy; from here on the copy is the target.
        m_changed = true;
        if (m_duplicate)
        {
            auto d = m_actions.make();
            m_actions.putReference(d.get(), code("null"), HostActions::ordinal(code("Dcmn"), code("Frst")));
            m_actions.play(code("Dplc"), d.get());
        }
        // The colour channels together are the target of every step that
        // follows.
        select(m_composite, 0);
        // A selection would confine every render to its area, and the cut
        // of a shrunk side to it; the whole document is enlarged.
        if (hasSelection())
        {
            auto d = m_actions.make();
            m_actions.putReference(d.get(), code("null"), HostActions::property(code("Chnl"), code("fsel")));
            m_actions.putEnumerated(d.get(), code("T   "), code("Ordn"), code("None"));
            m_actions.play(code("setd"), d.get());
        }
        // The size check below decides.
        resizeCanvas(wide, high);
        // A size of other proportions than the picture's, fitted by cropping:
        // the layers are first cut to the crop box.
        if (!m_keepProportions && croppingFit() &&
            newHeight != std::floor(newWidth / double(m_width) * double(m_height) + 0.5))
        {
            const bool keptEmpty = cropBoxEmpty();
            cropToRetarget();
            if (keptEmpty)
            {
                // The size check below decides.
                resizeCanvas(wide, high);
            }
        }
        if (documentPixels(code("Wdth")) != wide || documentPixels(code("Hght")) != high)
        {
            alert(LocalizedStrings::text(LocalizedStrings::CanvasNotEnlarged));
            return int32_t(code("!IMP"));
        }
        renderEverything(*mode);
        pause(500);
        resizeCanvasWithRetries(m_newWidth, m_newHeight);
        if (m_resolution != m_targetResolution)
        {
            // The pixels stay as they are; bicubic should the host resample.
            auto d = m_actions.make();
            m_actions.putPixels(d.get(), code("Wdth"), double(m_newWidth));
            m_actions.putPixels(d.get(), code("Hght"), double(m_newHeight));
            m_actions.putResolution(d.get(), code("Rslt"), m_targetResolution);
            m_actions.putEnumerated(d.get(), code("Intr"), code("Intp"), code("Bcbc"));
            m_actions.play(code("ImgS"), d.get());
        }
        writeScriptParameters();
        return 0;
    }
    catch (const ActionFailure& failure)
    {
        return failure.code;
    }
}

} // namespace automation
