/*
 * Holds the display settings of an edit in four reference-counted parts that copies share until
 * one of them writes. Ordinary setters go through the non-const pointer, which first copies a part
 * that others share. The methods ending in InPlace avoid that copy on purpose, so their change
 * reaches all edits that still share the global part, and atomics and a lock protect those fields.
 * hashBytes() condenses the settings that tell one rendered display from another.
 */
#include "DisplayParams.h"

#include "FourCharCode.h"

#include <QDataStream>
#include <QDebug>
#include <QIODevice>

#include <atomic>
#include <mutex>

// The thresholds and the new-layer flag are written in place by the GUI
// thread while render threads read them: atomics.
class DisplayParams::GlobalPart : public QSharedData
{
public:
    GlobalPart() = default;
    // Runs when a shared global part is copied for a write. It is written out because atomics and
    // mutexes cannot be copied: the atomics are loaded one by one, and the new part gets a mutex
    // of its own. The two displays are copied in the body, under the source's lock, since another
    // thread may be writing them in place.
    GlobalPart(const GlobalPart &other)
        : QSharedData(other)
        , grain(other.grain)
        , outputLayer(other.outputLayer.load())
        , clipBlackThreshold(other.clipBlackThreshold.load())
        , clipWhiteThreshold(other.clipWhiteThreshold.load())
        , colorRangeOverlay(other.colorRangeOverlay)
    {
        const std::lock_guard<std::mutex> lock(other.displayLock);
        maskDisplay = other.maskDisplay;
        overlayDisplay = other.overlayDisplay;
    }
    GlobalPart &operator=(const GlobalPart &) = delete;

    // Grain renders unless a window turns it off (the preference to hide it).
    bool grain = true;
    std::atomic<bool> outputLayer { false };
    // On a scale of 0 to 1, 0.5/255 lies halfway between the 8-bit levels 0 and 1, and 254.5/255
    // halfway between 254 and 255.
    std::atomic<float> clipBlackThreshold { 0.5f / 255.0f };
    std::atomic<float> clipWhiteThreshold { 254.5f / 255.0f };
    ColorRangeOverlay colorRangeOverlay;
    // Guards the two displays below, which have several fields and cannot be single atomics. It is
    // mutable because readers lock it through a const part.
    mutable std::mutex displayLock;
    ColorRangeOverlay maskDisplay;
    ColorRangeOverlay overlayDisplay;
};

class DisplayParams::WatermarkPart : public QSharedData
{
public:
    QList<WatermarkItemSettings> items;
};

class DisplayParams::OutputSharpeningPart : public QSharedData
{
public:
    OutputSharpening settings;
};

namespace {
const int kDisplayMode = fourCharCode("BKpm");
const int kLayerToShow = fourCharCode("PDls");
const int kItemToShow = fourCharCode("PDli");

const char *watermarkTypeName(int type)
{
    switch (type) {
    case WatermarkText:
        return "Text";
    case WatermarkImage:
        return "Image";
    case WatermarkMetadata:
        return "Metadata";
    default:
        return "";
    }
}

QString styleName(const WatermarkTextStyle &style)
{
    if (style.bold && style.italics)
        return QStringLiteral("Bold Italic");
    if (style.bold)
        return QStringLiteral("Bold");
    return style.italics ? QStringLiteral("Italic") : QStringLiteral("Regular");
}

void writeItem(QDebug &debug, const WatermarkItemSettings &item)
{
    debug << "Type:" << watermarkTypeName(item.type) << "Shared: {color:" << item.styleInUse().color
          << "sizeMode:" << item.sizeMode << "size:" << item.size << "opacity:" << item.opacity
          << "anchor:" << qPrintable(PreviewDisplayParams::flagsText(item.anchor)) << "anchorOffset:"
          << qPrintable(QStringLiteral("%1 %2").arg(item.offsetX).arg(item.offsetY)) << "angle:" << item.angle << "}";
    if (item.type == WatermarkText)
        debug << "Text: {family:" << item.textStyle.font << "style:" << styleName(item.textStyle) << "}";
    else if (item.type == WatermarkImage)
        debug << "Image: {filepath:" << item.image << "}";
    else if (item.type == WatermarkMetadata)
        debug << "Metadata: {" << "}";
}

QString sharpeningLevelName(int level)
{
    switch (level) {
    case 1:
        return QStringLiteral("low");
    case 2:
        return QStringLiteral("medium");
    case 3:
        return QStringLiteral("high");
    default:
        return QStringLiteral("none");
    }
}
} // namespace

bool DisplayParams::ColorRangeOverlay::operator==(const ColorRangeOverlay &other) const
{
    // A field added to the overlay must be added here, or setColorRangeOverlay() will drop a
    // change in that field alone; hashBytes() lists the fields separately and needs it too.
    return hue == other.hue && greyLevel == other.greyLevel && greySwitch == other.greySwitch &&
           mode == other.mode && colorOpacity == other.colorOpacity && greyOpacity == other.greyOpacity;
}

bool DisplayParams::OutputSharpening::operator==(const OutputSharpening &other) const
{
    return level == other.level && radius == other.radius;
}

// Every new edit shares one empty watermark part until it sets items.
const QSharedDataPointer<DisplayParams::WatermarkPart> &DisplayParams::noWatermark()
{
    // The static pointer keeps its own reference, so the part stays shared while an edit uses it,
    // and the first setWatermarkItems() on an edit copies it instead of filling it for everyone.
    static const QSharedDataPointer<WatermarkPart> none(new WatermarkPart);
    return none;
}

// Default-constructed edits start on this one part. That is how an in-place write through one edit
// is seen by the others, until an ordinary setter or detach() gives an edit its own copy.
const QSharedDataPointer<DisplayParams::GlobalPart> &DisplayParams::processGlobal()
{
    static const QSharedDataPointer<GlobalPart> global(new GlobalPart);
    return global;
}

DisplayParams::DisplayParams()
    : m_global(processGlobal())
    , m_preview(new PreviewDisplayParams)
    , m_watermark(noWatermark())
    , m_outputSharpening(new OutputSharpeningPart)
{
}
// Defaulted here and not in the class because the part types are only complete in this file, and
// the shared pointers need them complete to copy or delete a part. A copy just shares the four
// parts.
DisplayParams::DisplayParams(const DisplayParams &other) = default;
DisplayParams &DisplayParams::operator=(const DisplayParams &other) = default;
DisplayParams::~DisplayParams() = default;

int DisplayParams::displayMode() const { return m_preview->displayMode; }
// The non-const arrow copies a shared preview part even when the mode is the same; setValues()
// compares first to avoid that.
void DisplayParams::setDisplayMode(int mode) { m_preview->displayMode = mode; }
int DisplayParams::layerToShow() const { return m_preview->layerToShow; }
int DisplayParams::itemToShow() const { return m_preview->itemToShow; }
namespace {
// Off while the preferences disable grain: no render for the screen shows it
// (what goes out of the program keeps its grain).
std::atomic<bool> grainAllowed { true };
} // namespace

// The edit's own flag only: the process-wide switch is not consulted here, and turning it off
// changes no edit.
bool DisplayParams::grain() const { return m_global->grain; }
void DisplayParams::setGrainAllowed(bool allowed) { grainAllowed.store(allowed); }
bool DisplayParams::isGrainAllowed() { return grainAllowed.load(); }
// Gives the edit its own global part if it was shared; from then on, in-place writes made through
// other edits no longer reach it.
void DisplayParams::setGrain(bool on) { m_global->grain = on; }

float DisplayParams::clipBlackThreshold() const { return m_global->clipBlackThreshold; }
float DisplayParams::clipWhiteThreshold() const { return m_global->clipWhiteThreshold; }

void DisplayParams::setClipThresholds(float black, float white)
{
    // Read through constData(), since the plain arrow in a non-const method would copy the part
    // just to compare. Equal thresholds therefore leave the sharing intact.
    const GlobalPart &current = *m_global.constData();
    if (current.clipBlackThreshold.load() == black && current.clipWhiteThreshold.load() == white)
        return;
    m_global->clipBlackThreshold.store(black);
    m_global->clipWhiteThreshold.store(white);
}

// Unlike setClipThresholds(), this changes the thresholds for every edit sharing the part, not for
// this one alone.
void DisplayParams::writeClipThresholdsInPlace(float black, float white)
{
    // The part is meant to be shared here: constData() keeps it from being copied.
    auto *shared = const_cast<GlobalPart *>(m_global.constData());
    shared->clipBlackThreshold.store(black);
    shared->clipWhiteThreshold.store(white);
}

bool DisplayParams::outputOnNewLayer() const { return m_global->outputLayer.load(); }

void DisplayParams::writeOutputOnNewLayerInPlace(bool on)
{
    const_cast<GlobalPart *>(m_global.constData())->outputLayer.store(on);
}

const DisplayParams::ColorRangeOverlay &DisplayParams::colorRangeOverlay() const
{
    return m_global->colorRangeOverlay;
}

void DisplayParams::setColorRangeOverlay(const ColorRangeOverlay &overlay)
{
    if (m_global.constData()->colorRangeOverlay != overlay)
        m_global->colorRangeOverlay = overlay;
}

// Returns a copy because a reference would be read after the lock is released, while an in-place
// write may be under way.
DisplayParams::ColorRangeOverlay DisplayParams::maskDisplay() const
{
    const GlobalPart &part = *m_global.constData();
    const std::lock_guard<std::mutex> lock(part.displayLock);
    return part.maskDisplay;
}

DisplayParams::ColorRangeOverlay DisplayParams::overlayDisplay() const
{
    const GlobalPart &part = *m_global.constData();
    const std::lock_guard<std::mutex> lock(part.displayLock);
    return part.overlayDisplay;
}

void DisplayParams::writeMaskDisplayInPlace(const ColorRangeOverlay &display)
{
    auto *shared = const_cast<GlobalPart *>(m_global.constData());
    // Held for the whole assignment, so that a reader gets either the old display or the new one
    // and never a mix of their fields.
    const std::lock_guard<std::mutex> lock(shared->displayLock);
    shared->maskDisplay = display;
}

void DisplayParams::writeOverlayDisplayInPlace(const ColorRangeOverlay &display)
{
    auto *shared = const_cast<GlobalPart *>(m_global.constData());
    const std::lock_guard<std::mutex> lock(shared->displayLock);
    shared->overlayDisplay = display;
}

const DisplayParams::OutputSharpening &DisplayParams::outputSharpening() const
{
    return m_outputSharpening->settings;
}

void DisplayParams::setOutputSharpening(const OutputSharpening &sharpening)
{
    if (m_outputSharpening.constData()->settings != sharpening)
        m_outputSharpening->settings = sharpening;
}

QString DisplayParams::outputSharpeningText() const
{
    const OutputSharpening &s = m_outputSharpening->settings;
    // Labelled as the other parts are, with the address of the part's data.
    QString text;
    // The temporary QDebug ends with this statement, so the text is complete before trimmed()
    // removes the trailing space. The level is passed as a char pointer because QDebug puts quotes
    // around a QString.
    QDebug(&text) << "_d:" << static_cast<const void *>(m_outputSharpening.constData()) << "sharpen amount:"
                  << sharpeningLevelName(s.level).toLatin1().constData() << "sharpen radius" << s.radius;
    return text.trimmed();
}

// The mode is given in its parameter form, which setValues() converts back; a key other than these
// three gives an invalid QVariant.
QVariant DisplayParams::value(int key) const
{
    if (key == kDisplayMode)
        return m_preview->displayModeParameter();
    if (key == kLayerToShow)
        return m_preview->layerToShow;
    if (key == kItemToShow)
        return m_preview->itemToShow;
    return QVariant();
}

void DisplayParams::setValues(const QHash<int, QVariant> &values)
{
    // A part shared with other edits is copied only for a value it lacks.
    if (values.contains(kDisplayMode)) {
        // Converted before the comparison, because the part stores the converted mode and not the
        // parameter's number.
        const int mode = PreviewDisplayParams::displayModeFromParameter(values.value(kDisplayMode).toInt());
        if (m_preview.constData()->displayMode != mode)
            m_preview->displayMode = mode;
    }
    if (values.contains(kLayerToShow)) {
        const int layer = values.value(kLayerToShow).toInt();
        if (m_preview.constData()->layerToShow != layer)
            m_preview->layerToShow = layer;
    }
    if (values.contains(kItemToShow)) {
        const int item = values.value(kItemToShow).toInt();
        if (m_preview.constData()->itemToShow != item)
            m_preview->itemToShow = item;
    }
}

// Fields are streamed in a fixed order without names, so a change of order or type changes the
// hash of the same settings.
QByteArray DisplayParams::hashBytes() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The edit's flag and the process-wide switch are joined into one bool: an edit with grain on
    // hashes like one with grain off while grain is not allowed, and switching it changes the hash
    // only of edits that have grain on.
    stream << qint32(m_preview->displayMode) << (m_global->grain && grainAllowed.load());
    // A new threshold repaints a clipping display: it must not be found
    // under the old one. Other displays keep their hash (and cache) whatever
    // the thresholds are.
    if (showsClipping())
        stream << m_global->clipBlackThreshold.load() << m_global->clipWhiteThreshold.load();
    // The same for the colours of a mask or colour-range display.
    if (m_preview->displayMode == fourCharCode("PVce") || m_preview->displayMode == 0x8000) {
        const ColorRangeOverlay &overlay = m_global->colorRangeOverlay;
        stream << overlay.hue << overlay.greyLevel << overlay.greySwitch << qint32(overlay.mode)
               << overlay.colorOpacity << overlay.greyOpacity;
    }
    return bytes;
}

// hashBytes() adds the thresholds only for the modes listed here. A new display that depends on
// them must be added, or its cached picture would be found again after the thresholds change.
bool DisplayParams::showsClipping() const
{
    switch (m_preview->displayMode) {
    case 128:  // "PVob"
    case 256:  // "PVow"
    case 384:  // "PVbo"
    case 512:  // "PVsb"
    case 1024: // "PVsw"
        return true;
    default:
        return false;
    }
}

const QList<WatermarkItemSettings> &DisplayParams::watermarkItems() const { return m_watermark->items; }
void DisplayParams::setWatermarkItems(const QList<WatermarkItemSettings> &items) { m_watermark->items = items; }

// Gives this edit sole ownership of its parts by copying those that are shared. Afterwards
// in-place writes no longer pass between it and the edits it was copied from.
void DisplayParams::detach()
{
    m_global.detach();
    m_preview.detach();
    m_watermark.detach();
    m_outputSharpening.detach();
}

QDebug operator<<(QDebug debug, const DisplayParams &params)
{
    const DisplayParams::GlobalPart &global = *params.m_global.constData();
    // The address shows sharing: two edits that print the same one use the same global part.
    debug << "global  display params:" << "_d:" << static_cast<const void *>(&global) << "grain:" << global.grain
          << "output layer:" << global.outputLayer.load() << "clip black threshold" << global.clipBlackThreshold.load()
          << "clip white threshold" << global.clipWhiteThreshold.load() << "\n"
          << "preview display params:" << *params.m_preview.constData();
    const QList<WatermarkItemSettings> &items = params.m_watermark->items;
    debug << "watermark display params:" << "Count:" << items.size() << "[";
    for (const WatermarkItemSettings &item : items)
        writeItem(debug, item);
    debug << "]";
    return debug;
}
