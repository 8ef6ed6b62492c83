#pragma once

// A host's action system over a document model, for the automation plug-in:
// descriptors as typed key maps, the properties of the document, its layers
// and channels, and the events the enlargement plays, each logged as a line.

#include "HostABI.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

constexpr uint32_t fcc(const char (&t)[5])
{
    return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
           uint32_t(uint8_t(t[3]));
}

inline std::string fccText(uint32_t c)
{
    return std::string{char(c >> 24), char(c >> 16), char(c >> 8), char(c)};
}

struct UnitValue
{
    uint32_t unit;
    double value;
};
struct EnumValue
{
    uint32_t type;
    uint32_t value;
};
// A descriptor of a class under a key.
struct ObjectValue
{
    uint32_t objectClass;
    std::shared_ptr<LvDescriptor> object;
};
using DescriptorValue = std::variant<int32_t, double, bool, UnitValue, EnumValue, std::string, ObjectValue, LvReference,
                                     std::vector<LvReference>>;

struct LvDescriptor
{
    std::map<uint32_t, DescriptorValue> values;
};

struct FakeLayer
{
    uint32_t kind = fcc("Pxel"); // 'Pxel', 'Txt ', 'Shpe', 'SmOb', 'GrpS', 'GrpE'
    bool mask = false;
    // A hidden or locked layer takes no filter, as in a host.
    bool visible = true;
    bool lockAll = false, lockPixels = false, lockTransparency = false;
};

class FakeActionHost
{
public:
    // The document: size in pixels (or points with unit '#Rlt'), resolution,
    // mode, the background (layers[0] when hasBackground) and the layers
    // bottom up, the channel count (colour and extra).
    double width = 1000, height = 800;
    uint32_t unit = fcc("#Pxl");
    double resolution = 300;
    uint32_t mode = fcc("RGBC");
    bool hasBackground = true;
    std::vector<FakeLayer> layers{FakeLayer{}};
    int32_t channels = 3;
    bool selection = false;
    // The document's saved paths and whether it has a work path; a shape
    // layer adds its own path while it is current.
    int32_t savedPaths = 0;
    bool workPath = false;
    // The current layer; -1 the top one, as the user left it.
    int32_t currentLayer = -1;

    // The document's size when each duplicate was made; the host goes on
    // with the copy as its target.
    std::vector<std::string> originals;
    // Events in order ("CnvS 2000x1600", "slct Lyr 0", "filter 1000x800>2000x1600 scripted", ...).
    std::vector<std::string> log;
    std::vector<std::string> alerts;
    std::vector<std::string> history;
    // The size the user picks in the filter's dialog; cancelled when 0.
    double dialogWidth = 0, dialogHeight = 0;
    // How each canvas event fills the area it adds ("Wht ", or "host's"
    // when it does not say).
    std::vector<std::string> canvasFills;
    // What the filter's dialog was started with.
    LvDescriptor dialogAsked;
    // Shows the filter's dialog in place of dialogWidth and dialogChoices:
    // the dialog's answer, or null for a cancel.
    std::function<LvDescriptor*(const LvDescriptor& asked)> onDialog;
    // The rest of what the user sets in the filter's dialog.
    std::map<uint32_t, DescriptorValue> dialogChoices;
    // The canvas event fails this many times from the n-th on (0: never).
    int canvasFailsFrom = 0;
    int canvasFailures = 0;
    int canvasEvents = 0;
    // A property of the document the host cannot answer (-1715).
    uint32_t failingProperty = 0;
    // A property of every layer the host cannot answer (-1715).
    uint32_t failingLayerProperty = 0;
    // Selecting a layer leaves the current one as it was this many times.
    int selectSlips = 0;
    // Flattening ('FltI') answers this (0: it flattens, kept for one step
    // back in the history, 'slct' 'HstS' 'Prvs', unless historyKeepsFlatten).
    int32_t flattenResult = 0;
    bool historyKeepsFlatten = false;
    // Selecting the current history state ('slct' of 'HstS' property
    // 'CrnH') answers this; with currentStateTakesFlattenBack it gives the
    // layers back as the step back does.
    int32_t currentStateResult = 0;
    bool currentStateTakesFlattenBack = false;
    // The document's history, oldest first, and the current state's place
    // in it (from 0): each flatten adds a state after the current one and
    // drops those after it. The host tells the current state's place
    // ('HstS' 'ItmI') unless told not to.
    std::vector<std::string> states{"Open", "Brush Tool"};
    std::size_t currentState = 1;
    bool tellsHistoryState = true;
    // The user's own states a step back in the history undid.
    std::vector<std::string> undoneStates;
    // The events a run plays inside its suspended history become one state
    // (when any changed the document) named as the run asks; a step back
    // from it gives the document back as it was before the run, and tells
    // onRunUndone (onGatherBegin when the run begins), for the pixels an
    // embedding program holds. The state such a run made, while current.
    std::optional<std::size_t> gatheredState;
    std::function<void()> onGatherBegin;
    std::function<void()> onRunUndone;
    // A step back in the history answers this (0: it steps back).
    int32_t historyStepFails = 0;

    // What a played filter event does besides its log line (the target, as
    // logged, and the event's descriptor); its answer is the event's.
    std::function<int32_t(const std::string& target, const LvDescriptor* d)> onFilter;
    // What a scripted filter event answers in its result descriptor (none
    // when unset or empty).
    std::function<std::map<uint32_t, DescriptorValue>(const std::string& target, const LvDescriptor* d)> filterAnswer;
    // Told each new canvas size in pixels.
    std::function<void(int width, int height)> onCanvas;

    LvDescriptor recorded; // the action's descriptor
    LvActionsMessage message{};
    // Keys the filter's dialog leaves out of its answer.
    std::vector<uint32_t> dialogOmits;

    FakeActionHost();
    ~FakeActionHost();
    FakeActionHost(const FakeActionHost&) = delete;
    FakeActionHost& operator=(const FakeActionHost&) = delete;
    // As a host keeps what a run left as the action's parameters: the
    // descriptor the plug-in put in place of `recorded` becomes `recorded`.
    void keepRecorded();
    int32_t play(uint32_t event, const LvDescriptor* d, int32_t dialog, LvDescriptor** result);
    int32_t property(uint32_t targetClass, int32_t index, uint32_t key, LvDescriptor** result);

    static const LvActionProcs& procs();
    // The history state a flatten adds.
    static constexpr const char* FlattenState = "Flatten Image";
    static constexpr uint32_t FilterEvent = fcc("BfA3");
    static constexpr uint32_t CanvasExtensionKey = fcc("cnvE");
    // The ids the host gives the names it knows keys and values by.
    static constexpr uint32_t BackgroundKey = fcc("hBkL");
    static constexpr uint32_t SectionKey = fcc("lSec");
    static constexpr uint32_t SectionStart = fcc("lSSt");
    static constexpr uint32_t SectionEnd = fcc("lSEn");
    static constexpr uint32_t SectionContent = fcc("lSCn");
    static constexpr uint32_t SmartObjectKey = fcc("smOb");
    static constexpr uint32_t LockingKey = fcc("lLck");
    static constexpr uint32_t ProtectAll = fcc("pAll");
    static constexpr uint32_t ProtectComposite = fcc("pCmp");
    static constexpr uint32_t ProtectTransparency = fcc("pTrn");

private:
    int32_t playEvent(uint32_t event, const LvDescriptor* d, int32_t dialog, LvDescriptor** result);
    void beginGathering();
    void endGathering(const char* name);
    // The document's model as a run found it.
    struct Document
    {
        double width = 0, height = 0, resolution = 0;
        bool hasBackground = true;
        std::vector<FakeLayer> layers;
        int32_t channels = 0;
        bool selection = false;
        int32_t currentLayer = -1;
    };
    Document beforeRun;
    std::size_t stateBeforeRun = 0;
    bool gathering = false;
    bool changedWhileGathering = false;

    std::string target;
    // The layer of the selected layer or layer mask; -1 for a channel.
    int32_t selectedLayer = -1;
    // The layer 'null' names (by index, or the target; the first of a
    // list) and its index; null for none.
    FakeLayer* layerAt(const LvDescriptor* d, int32_t& index);
    // The layers before the last flatten.
    std::vector<FakeLayer> unflattened;
    bool unflattenedBackground = false;
    bool flattened = false;
    // The plug-in freed `recorded` to hand over a new descriptor.
    bool recordedReplaced = false;
};
