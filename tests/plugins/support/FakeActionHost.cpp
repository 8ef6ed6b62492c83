/*
 * Stands in for a host application in plug-in tests: it answers a table of C-style callbacks from
 * a small in-memory document instead of a real one. A plug-in gets the message filled in by the
 * constructor, builds descriptors through the table, and its events and property queries come back
 * through the opaque host pointer to play and property. Played events change the layers, size,
 * selection and history held here and leave short text lines in the log, which a test can compare.
 * Suspended history brackets a callback with beginGathering and endGathering, so that its changes
 * become one state that can be stepped back as a whole. Descriptors handed out as results belong
 * to the caller, while the recorded parameters stay with the host.
 */
#include "FakeActionHost.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>

namespace {

// The callbacks are plain function pointers and can't capture, so each one that needs the host
// recovers it from the first argument. That pointer must be the one the constructor stored in
// message.host.
FakeActionHost& hostOf(void* host)
{
    return *static_cast<FakeActionHost*>(host);
}

// T picks which alternative the key holds, so callers convert first where the C type differs from
// the stored one. An existing key is overwritten, whatever type it had.
template <class T>
int32_t put(LvDescriptor* d, uint32_t key, T value)
{
    if (!d)
        return -50;
    d->values[key] = value;
    return 0;
}

// A missing descriptor, a missing key and a value of another type all give null. The pointer
// refers into the descriptor and lives no longer than the entry does.
template <class T>
const T* find(const LvDescriptor* d, uint32_t key)
{
    if (!d)
        return nullptr;
    auto it = d->values.find(key);
    return it == d->values.end() ? nullptr : std::get_if<T>(&it->second);
}

// T comes from the type of out, and nothing is converted: a key stored as a double and read as
// int32_t fails. On failure out is left untouched, which callers below use to keep their defaults
// for keys that are not given.
template <class T>
int32_t get(const LvDescriptor* d, uint32_t key, T* out)
{
    const T* v = find<T>(d, key);
    if (!v)
        return -1715; // no such key of that type
    *out = *v;
    return 0;
}

// Rounds to hundredths first and then picks the format, so that whole values carry no decimals in
// the log: 12.004 gives "12", 12.5 gives "12.50".
std::string number(double v)
{
    const double r = std::round(v * 100) / 100;
    char text[32];
    std::snprintf(text, sizeof text, r == std::floor(r) ? "%.0f" : "%.2f", r);
    return text;
}

} // namespace

FakeActionHost::FakeActionHost()
{
    message.abiVersion = LV_HOST_ABI_VERSION;
    // The message points back at this object and at its recorded member, so the host must stay at
    // its address for as long as the message is in use.
    message.host = this;
    message.procs = &procs();
    message.playOption = 3;
    message.descriptor = &recorded;
    message.settleMs = 0;
    message.alertProc = [](void* h, const char* title, const char* text) {
        hostOf(h).alerts.push_back(std::string(title) + "|" + text);
    };
}

FakeActionHost::~FakeActionHost()
{
    // A descriptor the plug-in left in the message in place of the recorded one is deleted here,
    // if no earlier call took it over.
    keepRecorded();
}

// Takes over the descriptor that the plug-in put in the message after freeing the recorded one.
// Both signs are needed: the flag set by freeDescriptor and a pointer that is neither null nor the
// host's own. The content is copied before the delete, and the message then points at recorded
// again, so a second call does nothing.
void FakeActionHost::keepRecorded()
{
    if (recordedReplaced && message.descriptor && message.descriptor != &recorded)
    {
        recorded = *message.descriptor;
        delete message.descriptor;
        message.descriptor = &recorded;
    }
    recordedReplaced = false;
}

// The table is built once, on first use, and shared by all hosts; nothing in it may therefore
// depend on one host, which arrives as the first argument of each call.
const LvActionProcs& FakeActionHost::procs()
{
    static const LvActionProcs table = [] {
        LvActionProcs p{};
        p.makeDescriptor = [](void*) { return new LvDescriptor(); };
        p.freeDescriptor = [](void* h, LvDescriptor* d) {
            // The host's own copy of the action's parameters is not the
            // plug-in's to delete: the host takes what replaces it.
            if (h && d == &hostOf(h).recorded)
                hostOf(h).recordedReplaced = true;
            else
                delete d;
        };
        p.putInteger = [](void*, LvDescriptor* d, uint32_t k, int32_t v) { return put(d, k, v); };
        p.putFloat = [](void*, LvDescriptor* d, uint32_t k, double v) { return put(d, k, v); };
        p.putUnitFloat = [](void*, LvDescriptor* d, uint32_t k, uint32_t u, double v) { return put(d, k, UnitValue{u, v}); };
        // Compared with zero so that a bool is stored. The bare int32_t would land under the
        // integer type, and getBoolean would not find it.
        p.putBoolean = [](void*, LvDescriptor* d, uint32_t k, int32_t v) { return put(d, k, v != 0); };
        p.putEnumerated = [](void*, LvDescriptor* d, uint32_t k, uint32_t t, uint32_t v) {
            return put(d, k, EnumValue{t, v});
        };
        p.putString = [](void*, LvDescriptor* d, uint32_t k, const char* s) { return put(d, k, std::string(s)); };
        p.hasKey = [](void*, const LvDescriptor* d, uint32_t k, int32_t* has) {
            *has = d && d->values.count(k) ? 1 : 0;
            return int32_t(0);
        };
        p.getInteger = [](void*, const LvDescriptor* d, uint32_t k, int32_t* v) { return get(d, k, v); };
        p.getFloat = [](void*, const LvDescriptor* d, uint32_t k, double* v) { return get(d, k, v); };
        // Both outputs are written even when the key is missing, as zeros from the empty value;
        // the return code tells the two cases apart.
        p.getUnitFloat = [](void*, const LvDescriptor* d, uint32_t k, uint32_t* u, double* v) {
            UnitValue value{};
            const int32_t r = get(d, k, &value);
            *u = value.unit;
            *v = value.value;
            return r;
        };
        p.getBoolean = [](void*, const LvDescriptor* d, uint32_t k, int32_t* v) {
            bool value = false;
            const int32_t r = get(d, k, &value);
            *v = value ? 1 : 0;
            return r;
        };
        p.getEnumerated = [](void*, const LvDescriptor* d, uint32_t k, uint32_t* v) {
            EnumValue value{};
            const int32_t r = get(d, k, &value);
            *v = value.value;
            return r;
        };
        p.play = [](void* h, uint32_t e, const LvDescriptor* d, int32_t dialog, LvDescriptor** result) {
            return hostOf(h).play(e, d, dialog, result);
        };
        p.getProperty = [](void* h, uint32_t c, int32_t i, uint32_t k, LvDescriptor** result) {
            return hostOf(h).property(c, i, k, result);
        };
        p.stringIdToTypeId = [](void*, const char* name) {
            static const std::map<std::string, uint32_t> ids{
                {"canvasExtensionColorType", CanvasExtensionKey}, {"Brackenfold Amplon 3", FilterEvent},
                {"hasBackgroundLayer", BackgroundKey},           {"layerSection", SectionKey},
                {"layerSectionStart", SectionStart},             {"layerSectionEnd", SectionEnd},
                {"layerSectionContent", SectionContent},         {"smartObject", SmartObjectKey},
                {"layerLocking", LockingKey},                    {"protectAll", ProtectAll},
                {"protectComposite", ProtectComposite},          {"protectTransparency", ProtectTransparency}};
            const auto it = ids.find(name);
            // An unknown name still gets an id, the same one for all unknown names, rather than an
            // error.
            return it == ids.end() ? fcc("????") : it->second;
        };
        p.getCount = [](void*, const LvDescriptor* d, uint32_t* count) {
            *count = d ? uint32_t(d->values.size()) : 0;
            return int32_t(d ? 0 : -50);
        };
        // The index counts in the container's own iteration order, so it holds only until a key is
        // added or removed. Walking from 0 to getCount - 1 reaches each key once.
        p.getKey = [](void*, const LvDescriptor* d, uint32_t index, uint32_t* key) {
            if (!d || index >= d->values.size())
                return int32_t(-1715);
            *key = std::next(d->values.begin(), long(index))->first;
            return int32_t(0);
        };
        p.getType = [](void*, const LvDescriptor* d, uint32_t key, uint32_t* type) {
            // Both branches need one iterator type, hence the default-constructed one for a null
            // descriptor. It is never compared, because !d is tested first.
            auto it = d ? d->values.find(key) : decltype(d->values.end()){};
            if (!d || it == d->values.end())
                return int32_t(-1715);
            // Indexed by the position of the stored alternative in the value's variant, so this
            // list must keep the same order and length as the variant's types.
            static const uint32_t types[] = {fcc("long"), fcc("doub"), fcc("bool"),    fcc("UntF"), fcc("enum"),
                                             fcc("TEXT"), fcc("Objc"), fcc("obj "), fcc("VlLs")};
            *type = types[it->second.index()];
            return int32_t(0);
        };
        // The length is that of the full text without its terminator, even if the copy is cut.
        // With size 0 the buffer isn't touched, so a caller can ask for the length first. For
        // "text" and size 4 the buffer gets "tex" and a terminator, and length is 4.
        p.getString = [](void*, const LvDescriptor* d, uint32_t key, char* buffer, uint32_t size, uint32_t* length) {
            const std::string* text = find<std::string>(d, key);
            if (!text)
                return int32_t(-1715);
            *length = uint32_t(text->size());
            if (size > 0)
            {
                const std::size_t n = std::min<std::size_t>(size - 1, text->size());
                std::memcpy(buffer, text->data(), n);
                buffer[n] = '\0';
            }
            return int32_t(0);
        };
        p.putObject = [](void*, LvDescriptor* d, uint32_t key, uint32_t objectClass, const LvDescriptor* object) {
            if (!object)
                return int32_t(-50);
            // The object is copied, so the caller keeps its own and still has to free it. Objects
            // nested deeper are shared through their pointers, not copied.
            return put(d, key, ObjectValue{objectClass, std::make_shared<LvDescriptor>(*object)});
        };
        // Hands out a fresh copy that the caller owns; adding or replacing keys in it doesn't
        // alter the stored object.
        p.getObject = [](void*, const LvDescriptor* d, uint32_t key, uint32_t* objectClass, LvDescriptor** object) {
            const ObjectValue* value = find<ObjectValue>(d, key);
            if (!value)
                return int32_t(-1715);
            *objectClass = value->objectClass;
            *object = new LvDescriptor(*value->object);
            return int32_t(0);
        };
        p.putReference = [](void*, LvDescriptor* d, uint32_t key, const LvReference* reference) {
            return reference ? put(d, key, *reference) : int32_t(-50);
        };
        p.putReferenceList = [](void*, LvDescriptor* d, uint32_t key, const LvReference* references, uint32_t count) {
            // A null pointer is accepted with a count of 0 and stores an empty list.
            return references || count == 0 ? put(d, key, std::vector<LvReference>(references, references + count))
                                            : int32_t(-50);
        };
        // The callback runs inside this call, and its answer is passed on unchanged. Gathering
        // ends whether it succeeded or not, so changes made before a failure are still joined into
        // one state. The name goes to history even if nothing changed.
        p.suspendHistory = [](void* h, const char* name, int32_t (*callback)(void*), void* data) {
            FakeActionHost& host = hostOf(h);
            host.history.push_back(name);
            host.beginGathering();
            const int32_t answer = callback(data);
            host.endGathering(name);
            return answer;
        };
        return p;
    }();
    return table;
}

// Fills a new descriptor with the one key asked for and gives it to the caller. A query that
// matches no branch leaves it empty, and that emptiness is what turns into the error at the end,
// so a new property only needs a branch that sets its value.
int32_t FakeActionHost::property(uint32_t targetClass, int32_t index, uint32_t key, LvDescriptor** result)
{
    // Lets a test make one document key or one layer key fail. The layer key has an explicit test
    // for zero, which means that none fails.
    if ((targetClass == fcc("Dcmn") && key == failingProperty) ||
        (targetClass == fcc("Lyr ") && failingLayerProperty && key == failingLayerProperty))
    {
        *result = nullptr;
        return -1715;
    }
    auto* d = new LvDescriptor();
    *result = d;
    // States are counted from 0 here but told from 1, so the first state answers 1.
    if (targetClass == fcc("HstS") && index == 0 && key == fcc("ItmI") && tellsHistoryState)
        d->values[key] = int32_t(currentState) + 1;
    else if (targetClass == fcc("Dcmn"))
    {
        if (key == fcc("Rslt"))
            d->values[key] = resolution;
        else if (key == fcc("Wdth"))
            d->values[key] = UnitValue{unit, width};
        else if (key == fcc("Hght"))
            d->values[key] = UnitValue{unit, height};
        else if (key == fcc("NmbL"))
            d->values[key] = int32_t(layers.size()) - 1;
        else if (key == BackgroundKey)
            d->values[key] = hasBackground;
        else if (key == fcc("NmbP"))
        {
            // A negative currentLayer stands for the topmost layer. Its path counts too if it is a
            // shape: 2 saved paths, a work path and a current shape layer give 4.
            const int32_t current = currentLayer < 0 ? int32_t(layers.size()) - 1 : currentLayer;
            const bool shape = current >= 0 && current < int32_t(layers.size()) &&
                               layers[std::size_t(current)].kind == fcc("Shpe");
            d->values[key] = savedPaths + (workPath ? 1 : 0) + (shape ? 1 : 0);
        }
        else if (key == fcc("Md  "))
            d->values[key] = EnumValue{fcc("ClrS"), mode};
        else if (key == fcc("NmbO"))
            d->values[key] = channels;
        else if (key == fcc("fsel"))
            d->values[key] = selection;
        else if (key == fcc("ItmI"))
            d->values[key] = (currentLayer < 0 ? int32_t(layers.size()) - 1 : currentLayer) + (hasBackground ? 1 : 0);
    }
    else if (targetClass == fcc("Lyr ") && index >= 0 && index < int32_t(layers.size()) && (index > 0 || hasBackground))
    {
        // Slot 0 of layers is kept for the background, and the condition above refuses it when
        // there is none. Text and smart object keys exist only on layers of that kind, so for
        // others the query fails instead of answering false; mask, visibility and locks have a
        // value on each layer.
        const uint32_t kind = layers[std::size_t(index)].kind;
        if (key == SectionKey)
            d->values[key] = EnumValue{SectionKey, kind == fcc("GrpS")   ? SectionStart
                                                   : kind == fcc("GrpE") ? SectionEnd
                                                                         : SectionContent};
        else if (key == fcc("Txt ") && kind == fcc("Txt "))
            d->values[key] = std::string("text");
        else if (key == SmartObjectKey && kind == fcc("SmOb"))
            d->values[key] = true;
        else if (key == fcc("UsrM"))
            d->values[key] = layers[std::size_t(index)].mask;
        else if (key == fcc("Vsbl"))
            d->values[key] = layers[std::size_t(index)].visible;
        else if (key == LockingKey)
        {
            const FakeLayer& layer = layers[std::size_t(index)];
            auto locks = std::make_shared<LvDescriptor>();
            locks->values[ProtectAll] = layer.lockAll;
            locks->values[ProtectComposite] = layer.lockPixels;
            locks->values[ProtectTransparency] = layer.lockTransparency;
            d->values[key] = ObjectValue{LockingKey, locks};
        }
        else if (key == fcc("PrsT"))
            d->values[key] = layers[std::size_t(index)].lockTransparency;
    }
    else if (targetClass == fcc("Path") &&
             ((key == fcc("Path") && index >= 1 && index <= savedPaths) || (key == fcc("WrPt") && index == 0 && workPath)))
        d->values[key] = true;
    // Nothing was set: the key is unknown, the index is out of range or the thing asked for
    // doesn't exist. The descriptor is freed here, so a failing call leaves the caller nothing to
    // release.
    if (d->values.empty())
    {
        delete d;
        *result = nullptr;
        return -1715;
    }
    return 0;
}

// Finds the layer an event is aimed at, given as one reference or as a list, of which the first
// entry counts. It is named by index or as the current target. The index is an output and may be
// written even when null is returned, so callers must test the pointer first. The pointer goes
// stale when layers is replaced, as a flatten does.
FakeLayer* FakeActionHost::layerAt(const LvDescriptor* d, int32_t& index)
{
    const LvReference* named = find<LvReference>(d, fcc("null"));
    const auto* list = find<std::vector<LvReference>>(d, fcc("null"));
    if (!named && list && !list->empty())
        named = &list->front();
    if (!named || named->desiredClass != fcc("Lyr "))
        return nullptr;
    if (named->form == fcc("Idnx"))
        index = named->index;
    else if (named->form == fcc("Ordn") && named->value == fcc("Trgt"))
        index = currentLayer < 0 ? int32_t(layers.size()) - 1 : currentLayer;
    else
        return nullptr;
    // Slot 0 is a layer only while the document has a background.
    if (index < 0 || index >= int32_t(layers.size()) || (index == 0 && !hasBackground))
        return nullptr;
    return &layers[std::size_t(index)];
}

// Keeps a copy of the document and the position in the history, for endGathering and for a later
// step back over the whole run. The hook comes last, so what it changes is not part of that copy.
void FakeActionHost::beginGathering()
{
    gathering = true;
    changedWhileGathering = false;
    beforeRun = Document{width, height, resolution, hasBackground, layers, channels, selection, currentLayer};
    stateBeforeRun = currentState;
    if (onGatherBegin)
        onGatherBegin();
}

// Without a successful change the history stays as it was. Otherwise the states made since the run
// began are dropped and one with the run's name takes their place: begun at state 0 with two
// states added, the list shrinks to one entry, gains the name, and the current state is 1.
void FakeActionHost::endGathering(const char* name)
{
    gathering = false;
    if (!changedWhileGathering)
        return;
    // The run's events, whatever states they made, are one state now.
    states.resize(stateBeforeRun + 1);
    states.push_back(name);
    currentState = states.size() - 1;
    gatheredState = currentState;
}

// Wraps playEvent to note whether a gathered run altered the document. Failed events don't count,
// nor do selections and history steps, nor the filter when it merely shows its dialog.
int32_t FakeActionHost::play(uint32_t event, const LvDescriptor* d, int32_t dialog, LvDescriptor** result)
{
    const int32_t answer = playEvent(event, d, dialog, result);
    const bool changes = event == fcc("CnvS") || event == fcc("FltI") || event == fcc("Dplc") || event == fcc("setd") ||
                         event == fcc("Shw ") || event == fcc("Hd  ") || event == fcc("move") || event == fcc("Trnf") ||
                         event == fcc("ImgS") || (event == FilterEvent && dialog != 1);
    if (answer == 0 && gathering && changes)
        changedWhileGathering = true;
    return answer;
}

// Checks the dialog option, then tries the events in turn; the order matters where branches share
// an event, since the narrower "slct" and "setd" cases must come before the general ones. The
// result is cleared first, so it is null unless a filter branch sets it.
int32_t FakeActionHost::playEvent(uint32_t event, const LvDescriptor* d, int32_t dialog, LvDescriptor** result)
{
    if (result)
        *result = nullptr;
    // The interface knows three ways to play: without a dialog (0), with
    // the event's dialog (1) or silently (2). The plug-in plays the filter
    // with or without its dialog, and every other event silently.
    if (event == FilterEvent ? dialog != 0 && dialog != 1 : dialog != 2)
    {
        log.push_back(fccText(event) + " with dialog option " + std::to_string(dialog));
        return -50;
    }
    if (event == fcc("CnvS"))
    {
        // Counted before the descriptor is checked, so malformed events count as well.
        ++canvasEvents;
        UnitValue w{}, h{};
        if (get(d, fcc("Wdth"), &w) != 0 || get(d, fcc("Hght"), &h) != 0 || w.unit != fcc("#Pxl"))
            return -50;
        // canvasFailsFrom counts events from 1, and canvasFailures is how many fail from there on.
        // With 2 and 1, the first event works, the second fails with the size unchanged, and the
        // third works again.
        if (canvasFailsFrom > 0 && canvasEvents >= canvasFailsFrom && canvasFailures > 0)
        {
            --canvasFailures;
            log.push_back("CnvS failed");
            return -25;
        }
        // The document keeps its unit; pixels at its resolution.
        const double scale = unit == fcc("#Rlt") ? 72.0 / resolution : 1.0;
        width = w.value * scale;
        height = h.value * scale;
        log.push_back("CnvS " + number(w.value) + "x" + number(h.value));
        const EnumValue* fill = find<EnumValue>(d, CanvasExtensionKey);
        canvasFills.push_back(fill && fill->type == CanvasExtensionKey ? fccText(fill->value) : "host's");
        if (onCanvas)
            onCanvas(int(w.value), int(h.value));
        return 0;
    }
    if (event == fcc("FltI"))
    {
        log.push_back(flattenResult ? "FltI failed" : "FltI");
        if (flattenResult)
            return flattenResult;
        // The layers are kept for the history steps that take the flatten back. A new flatten
        // overwrites them, so one level is remembered.
        unflattened = layers;
        unflattenedBackground = hasBackground;
        flattened = true;
        // States after the current one are cut off before the new one is added, as a new change
        // ends any redo. The new state is then the last, which makes the increment land on it.
        states.resize(currentState + 1);
        states.push_back(FlattenState);
        ++currentState;
        layers = {FakeLayer{}};
        hasBackground = true;
        currentLayer = -1;
        // The flattened picture, its background, is the target.
        target = "Lyr  0";
        selectedLayer = 0;
        return 0;
    }
    const LvReference* named = find<LvReference>(d, fcc("null"));
    // Selecting the current state again is tested before the general history step, and differs
    // from it: it can take back a flatten, but no other change.
    if (event == fcc("slct") && named && named->desiredClass == fcc("HstS") && named->form == fcc("Prpr") &&
        named->value == fcc("CrnH"))
    {
        log.push_back(currentStateResult ? "slct HstS CrnH failed" : "slct HstS CrnH");
        if (currentStateResult)
            return currentStateResult;
        if (flattened && currentStateTakesFlattenBack)
        {
            layers = unflattened;
            hasBackground = unflattenedBackground;
            flattened = false;
            // The state before the flatten is current again.
            if (currentState > 0 && states[currentState] == FlattenState)
                --currentState;
        }
        return 0;
    }
    if (event == fcc("slct") && named && named->desiredClass == fcc("HstS") && named->form == fcc("Ordn"))
    {
        // Steps other than to the previous state are logged and accepted without effect.
        const uint32_t step = named->value;
        log.push_back("slct HstS " + fccText(step));
        if (step != fcc("Prvs"))
            return 0;
        if (historyStepFails)
            return historyStepFails;
        // Applies once the run is over and its state is current. During a run, a step goes back by
        // a single state in the code below instead.
        if (!gathering && gatheredState && currentState == *gatheredState)
        {
            // A run's state stepped back: the document as it was before it.
            width = beforeRun.width;
            height = beforeRun.height;
            resolution = beforeRun.resolution;
            hasBackground = beforeRun.hasBackground;
            layers = beforeRun.layers;
            channels = beforeRun.channels;
            selection = beforeRun.selection;
            currentLayer = beforeRun.currentLayer;
            --currentState;
            // Forgotten once undone, so that a later state with the same number isn't taken for
            // the run's.
            gatheredState.reset();
            if (onRunUndone)
                onRunUndone();
            return 0;
        }
        if (currentState > 0)
        {
            // Names of real changes that were stepped over are kept apart from flattens, so a test
            // can see whether anything beyond a flatten was undone.
            if (states[currentState] != FlattenState)
                undoneStates.push_back(states[currentState]);
            --currentState;
        }
        if (flattened && !historyKeepsFlatten)
        {
            layers = unflattened;
            hasBackground = unflattenedBackground;
            flattened = false;
        }
        return 0;
    }
    if (event == fcc("slct"))
    {
        // A layer or a channel by index, the current layer's mask, or the
        // colour channels together.
        if (!named)
            return -1715;
        // The value serves as the kind of thing selected. It starts as the reference's class and
        // is replaced by the enumerated channel below, so layer, mask and composite can be told
        // apart by one field.
        EnumValue what{0, named->desiredClass};
        int32_t index = named->index;
        if (named->desiredClass == fcc("Chnl") && named->form == fcc("Enmr") && named->type == fcc("Chnl"))
        {
            what.value = named->value;
            index = what.value == fcc("Msk ") ? (currentLayer < 0 ? int32_t(layers.size()) - 1 : currentLayer) : 0;
        }
        else if (named->form != fcc("Idnx") || (named->desiredClass != fcc("Lyr ") && named->desiredClass != fcc("Chnl")))
            return -1715;
        // A slip reports success but selects nothing, which leaves target and currentLayer as they
        // were. A caller notices only by asking which layer is current.
        if (what.value == fcc("Lyr ") && selectSlips > 0)
        {
            --selectSlips;
            log.push_back("slct slipped");
            return 0;
        }
        // Any channel named by value other than the mask counts as the colour channels together; a
        // channel chosen by index keeps the class "Chnl" and doesn't.
        const bool composite = what.value != fcc("Lyr ") && what.value != fcc("Msk ") && what.value != fcc("Chnl");
        const std::string selected = fccText(what.value) + (composite ? "" : " " + std::to_string(index));
        // The colour channels together are those of the current layer.
        if (composite)
            index = currentLayer < 0 ? int32_t(layers.size()) - 1 : currentLayer;
        target = composite ? "Lyr  " + std::to_string(index) : selected;
        // For a channel chosen by index this is -1, and the filter and transform then skip their
        // tests for hidden or locked layers.
        selectedLayer = composite || what.value == fcc("Lyr ") || what.value == fcc("Msk ") ? index : -1;
        if (what.value == fcc("Lyr "))
            currentLayer = index;
        // A layer selected is shown too, unless the selection says not to.
        bool makeVisible = true;
        get(d, fcc("MkVs"), &makeVisible);
        if (what.value == fcc("Lyr ") && makeVisible && index >= 0 && index < int32_t(layers.size()))
            layers[std::size_t(index)].visible = true;
        log.push_back("slct " + selected);
        return 0;
    }
    if (event == fcc("Dplc"))
    {
        if (!named || named->desiredClass != fcc("Dcmn") || named->form != fcc("Ordn") || named->value != fcc("Frst"))
            return -1715;
        // Records the size in the document's own unit at the moment of the copy, so a test can
        // tell whether it was made before or after a resize.
        originals.push_back(number(width) + "x" + number(height));
        log.push_back("Dplc");
        return 0;
    }
    // Taking away the selection shares its event with the layer locks below, so it has to be
    // recognised first by its channel reference. No other new value is accepted.
    if (event == fcc("setd") && named && named->desiredClass == fcc("Chnl") && named->form == fcc("Prpr") &&
        named->value == fcc("fsel"))
    {
        EnumValue to{};
        if (get(d, fcc("T   "), &to) != 0 || to.value != fcc("None"))
            return -1715;
        selection = false;
        log.push_back("setd fsel None");
        return 0;
    }
    if (event == fcc("Shw ") || event == fcc("Hd  ") || event == fcc("setd"))
    {
        int32_t index = 0;
        FakeLayer* layer = layerAt(d, index);
        // Shown and hidden are lists of layers; a lock is set on one.
        const bool listed = find<std::vector<LvReference>>(d, fcc("null")) != nullptr;
        // The form must fit the event: showing or hiding with a single reference fails, and so
        // does setting locks with a list.
        if (!layer || listed != (event != fcc("setd")))
            return -1715;
        if (event == fcc("setd"))
        {
            // The locks the layer object's "layerLocking" holds.
            const ObjectValue* changed = find<ObjectValue>(d, fcc("T   "));
            const ObjectValue* locking =
                changed && changed->objectClass == fcc("Lyr ") ? find<ObjectValue>(changed->object.get(), LockingKey) : nullptr;
            if (!locking || locking->objectClass != LockingKey)
                return -1715;
            // Locks that the descriptor doesn't mention keep their state, because get writes
            // nothing for a missing key. The log line lists the locks that hold afterwards, not
            // just those given.
            const LvDescriptor* locks = locking->object.get();
            get(locks, ProtectAll, &layer->lockAll);
            get(locks, ProtectComposite, &layer->lockPixels);
            get(locks, ProtectTransparency, &layer->lockTransparency);
            log.push_back("setd Lyr " + std::to_string(index) + (layer->lockAll ? " all" : "") +
                          (layer->lockPixels ? " pixels" : "") + (layer->lockTransparency ? " transparency" : ""));
        }
        else
        {
            layer->visible = event == fcc("Shw ");
            log.push_back(fccText(event) + " Lyr " + std::to_string(index));
        }
        return 0;
    }
    if (event == FilterEvent)
    {
        int32_t ow = 0, oh = 0;
        double rw = 0, rh = 0;
        // Sizes and flag that are missing stay zero and false and show up like that in the log;
        // they don't make the event fail.
        bool scripted = false;
        get(d, fcc("SSow"), &ow);
        get(d, fcc("SSoh"), &oh);
        get(d, fcc("SSrw"), &rw);
        get(d, fcc("SSrh"), &rh);
        get(d, fcc("SScp"), &scripted);
        if (dialog == 1)
        {
            log.push_back("dialog " + std::to_string(ow) + "x" + std::to_string(oh));
            dialogAsked = *d;
            if (onDialog)
            {
                // The hook returns a descriptor that this code then owns: it goes to the caller,
                // or is deleted if no result was wanted. Null ends the dialog with -128, as does a
                // dialogWidth of zero or less when there is no hook.
                LvDescriptor* shown = onDialog(*d);
                if (!shown)
                    return -128;
                if (result)
                    *result = shown;
                else
                    delete shown;
                return 0;
            }
            if (dialogWidth <= 0)
                return -128;
            // The dialog answers every value it shows: what it was started
            // with, the size and the user's other choices.
            auto* answer = new LvDescriptor(*d);
            answer->values[fcc("SSrw")] = dialogWidth;
            answer->values[fcc("SSrh")] = dialogHeight;
            answer->values[fcc("SSpw")] = 100.0;
            answer->values[fcc("SSph")] = 100.0;
            answer->values[fcc("SSru")] = int32_t(0);
            answer->values[fcc("SSwl")] = true;
            answer->values[fcc("Sscl")] = 0.0;
            answer->values[fcc("Ssct")] = 0.0;
            answer->values[fcc("Sscr")] = 1.0;
            answer->values[fcc("Sscb")] = 1.0;
            // The order decides what wins: choices replace the values above, and omitted keys are
            // erased last, so a key in both is absent from the answer.
            for (const auto& [key, value] : dialogChoices)
                answer->values[key] = value;
            for (const uint32_t key : dialogOmits)
                answer->values.erase(key);
            if (result)
                *result = answer;
            else
                delete answer;
            return 0;
        }
        // The filter works on what is selected, so the selected layer's state decides. A refusal
        // returns before onFilter is called.
        if (selectedLayer >= 0 && selectedLayer < int32_t(layers.size()))
        {
            const FakeLayer& layer = layers[std::size_t(selectedLayer)];
            if (!layer.visible || layer.lockAll || layer.lockPixels || layer.lockTransparency)
            {
                log.push_back("filter refused " + target);
                return -25;
            }
        }
        log.push_back("filter " + target + " " + std::to_string(ow) + "x" + std::to_string(oh) + ">" + number(rw) + "x" +
                      number(rh) + (scripted ? " scripted" : ""));
        const int32_t answer = onFilter ? onFilter(target, d) : 0;
        // The answer is built only after success and when the caller wants it. An empty set of
        // values leaves the result null, as a filter that returns no descriptor would.
        if (answer == 0 && result && filterAnswer)
        {
            auto values = filterAnswer(target, d);
            if (!values.empty())
                *result = new LvDescriptor{std::move(values)};
        }
        return answer;
    }
    if (event == fcc("move"))
    {
        UnitValue dx{}, dy{};
        int32_t index = -1;
        const ObjectValue* offset = find<ObjectValue>(d, fcc("T   "));
        const LvDescriptor* by = offset && offset->objectClass == fcc("Ofst") ? offset->object.get() : nullptr;
        // A missing or wrongly classed offset makes "by" null, which get treats like a missing
        // key, so one test covers both. Nothing in the document changes; the move shows in the log
        // alone, as "move Lyr  1 10x-5" for layer 1.
        if (!layerAt(d, index) || get(by, fcc("Hrzn"), &dx) != 0 || get(by, fcc("Vrtc"), &dy) != 0 ||
            dx.unit != fcc("#Pxl"))
            return -1715;
        log.push_back("move Lyr  " + std::to_string(index) + " " + number(dx.value) + "x" + number(dy.value));
        return 0;
    }
    if (event == fcc("Trnf"))
    {
        int32_t transformed = 0;
        // The reference must name an existing layer, but its index goes no further: the refusal
        // goes by selectedLayer and the log by target.
        if (!layerAt(d, transformed))
            return -1715;
        // As a host: a hidden or locked layer is not transformed.
        if (selectedLayer >= 0 && selectedLayer < int32_t(layers.size()))
        {
            const FakeLayer& layer = layers[std::size_t(selectedLayer)];
            if (!layer.visible || layer.lockAll || layer.lockPixels || layer.lockTransparency)
            {
                log.push_back("Trnf refused " + target);
                return -25;
            }
        }
        UnitValue w{}, h{}, x{}, y{};
        EnumValue anchor{};
        get(d, fcc("Wdth"), &w);
        get(d, fcc("Hght"), &h);
        // The anchor a run asks for, the canvas's origin, goes unsaid.
        const ObjectValue* point = find<ObjectValue>(d, fcc("Pstn"));
        const LvDescriptor* at = point && point->objectClass == fcc("Pnt ") ? point->object.get() : nullptr;
        // The anchor counts as given only with the right enumerated value and a point whose two
        // coordinates are in pixels. Each part is read in turn, and the first failure settles it.
        const bool aboutOrigin = get(d, fcc("FTcs"), &anchor) == 0 && anchor.value == fcc("Qcsa") &&
                                 get(at, fcc("Hrzn"), &x) == 0 && get(at, fcc("Vrtc"), &y) == 0 &&
                                 x.unit == fcc("#Pxl") && y.unit == fcc("#Pxl");
        std::string about;
        // Only departures from the origin are logged: 200 percent about 0,0 ends in "200%x200%", a
        // point of 10,20 adds " about 10x20", and a missing anchor adds " about its top left".
        if (!aboutOrigin)
            about = " about its top left";
        else if (x.value != 0 || y.value != 0)
            about = " about " + number(x.value) + "x" + number(y.value);
        log.push_back("Trnf " + target + " " + number(w.value) + "%x" + number(h.value) + "%" + about);
        return 0;
    }
    if (event == fcc("ImgS"))
    {
        // A resolution step: the pixel size kept, bicubic.
        UnitValue w{}, h{}, r{};
        const EnumValue* method = find<EnumValue>(d, fcc("Intr"));
        const double scale = unit == fcc("#Rlt") ? 72.0 / resolution : 1.0;
        // The size must match the document exactly, with no tolerance. It is converted by the same
        // product as in "CnvS", so a size set there at the same resolution compares equal: 600
        // pixels at 300 become 144 in a "#Rlt" document.
        if (get(d, fcc("Wdth"), &w) != 0 || get(d, fcc("Hght"), &h) != 0 || get(d, fcc("Rslt"), &r) != 0 ||
            w.unit != fcc("#Pxl") || r.unit != fcc("#Rsl") || w.value * scale != width || h.value * scale != height ||
            !method || method->value != fcc("Bcbc"))
        {
            log.push_back("ImgS refused");
            return -50;
        }
        resolution = r.value;
        log.push_back("ImgS " + number(resolution));
        return 0;
    }
    // Events this host doesn't know end here, unlogged.
    return -1;
}
