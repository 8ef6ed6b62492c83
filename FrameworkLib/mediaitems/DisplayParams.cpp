/*
 * Holds the display settings of a preview in three shared parts and turns the display mode into a
 * render-purpose code and back. Reads go straight to the parts, while a write through a non-const
 * pointer first copies a part that another DisplayParams still shares. value() and setValues()
 * exchange the preview part under integer keys, with kModes as the table for both directions.
 * hashBytes() reduces the state to the two fields that go into a render hash.
 */
#include "DisplayParams.h"

#include "FourCharCode.h"

#include <QDataStream>
#include <QIODevice>

class DisplayParams::GlobalPart : public QSharedData
{
public:
    // Grain renders unless a window turns it off (the preference to hide it).
    bool grain = true;
    // Half of a 1/255 step above 0, about 0.00196; the white threshold lies equally far below 1,
    // at about 0.99804.
    float clipBlackThreshold = 0.5f / 255.0f;
    float clipWhiteThreshold = 254.5f / 255.0f;
    ColorRangeOverlay colorRangeOverlay;
};

class DisplayParams::PreviewPart : public QSharedData
{
public:
    int displayMode = 0;
    int layerToShow = 0;
    int itemToShow = 0;
};

class DisplayParams::OutputSharpeningPart : public QSharedData
{
public:
    OutputSharpening settings;
};

namespace {
struct ModePurpose
{
    int mode;
    int purpose;
};

// 16384 ("PVti") is answered for the mode but not taken back by setValues.
const ModePurpose kModes[] = {
    {1, fourCharCode("BKpd")},     {32, fourCharCode("BKpv")},   {64, fourCharCode("LyMk")},
    {128, fourCharCode("PVbo")},   {256, fourCharCode("PVow")},  {384, fourCharCode("PVob")},
    {512, fourCharCode("PVsb")},   {1024, fourCharCode("PVsw")}, {2048, fourCharCode("PVsm")},
    {4096, fourCharCode("PVsr")},  {8192, fourCharCode("PVsa")}, {16384, fourCharCode("PVti")},
    {32768, fourCharCode("PVce")},
};

const int kDisplayMode = fourCharCode("BKpm");
const int kLayerToShow = fourCharCode("PDls");
const int kItemToShow = fourCharCode("PDli");

QString sharpeningLevelName(int level)
{
    switch (level) {
    case 0:
        return QStringLiteral("none");
    case 1:
        return QStringLiteral("low");
    case 2:
        return QStringLiteral("medium");
    case 3:
        return QStringLiteral("high");
    default:
        return QString();
    }
}
} // namespace

bool DisplayParams::ColorRangeOverlay::operator==(const ColorRangeOverlay &other) const
{
    return hue == other.hue && greyLevel == other.greyLevel && greySwitch == other.greySwitch &&
           mode == other.mode && colorOpacity == other.colorOpacity && greyOpacity == other.greyOpacity;
}

bool DisplayParams::OutputSharpening::operator==(const OutputSharpening &other) const
{
    return level == other.level && radius == other.radius;
}

DisplayParams::DisplayParams()
    : m_global(new GlobalPart), m_preview(new PreviewPart), m_outputSharpening(new OutputSharpeningPart)
{
}
DisplayParams::DisplayParams(const DisplayParams &other) = default;
DisplayParams &DisplayParams::operator=(const DisplayParams &other) = default;
// Defined here, where the three part classes are complete: QSharedDataPointer has to see a part's
// full type to copy or delete it, and the header only declares them.
DisplayParams::~DisplayParams() = default;

int DisplayParams::displayMode() const { return m_preview->displayMode; }
void DisplayParams::setDisplayMode(int mode) { m_preview->displayMode = mode; }
int DisplayParams::layerToShow() const { return m_preview->layerToShow; }
int DisplayParams::itemToShow() const { return m_preview->itemToShow; }
bool DisplayParams::grain() const { return m_global->grain; }
void DisplayParams::setGrain(bool on) { m_global->grain = on; }

float DisplayParams::clipBlackThreshold() const { return m_global->clipBlackThreshold; }
float DisplayParams::clipWhiteThreshold() const { return m_global->clipWhiteThreshold; }

void DisplayParams::setClipThresholds(float black, float white)
{
    // Compared through constData(), because operator-> on a non-const pointer would already copy a
    // shared part. Setting the values that are in place thus leaves the part shared.
    const GlobalPart &current = *m_global.constData();
    if (current.clipBlackThreshold == black && current.clipWhiteThreshold == white)
        return;
    m_global->clipBlackThreshold = black;
    m_global->clipWhiteThreshold = white;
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
    // Level 2 with radius 1.5 reads "sharpen amount: medium sharpen radius 1.5"; a level outside 0
    // to 3 leaves the amount blank.
    return QStringLiteral("sharpen amount: %1 sharpen radius %2").arg(sharpeningLevelName(s.level)).arg(double(s.radius));
}

int DisplayParams::purposeForMode(int mode)
{
    // The whole mode has to equal an entry; bits are not tested one by one. 384 (128 + 256) has an
    // entry of its own, while 0 or an unlisted mix such as 3 falls through to "BKpp".
    for (const ModePurpose &entry : kModes) {
        if (entry.mode == mode)
            return entry.purpose;
    }
    return fourCharCode("BKpp");
}

int DisplayParams::modeForPurpose(int purpose)
{
    for (const ModePurpose &entry : kModes) {
        // "BKpp" has no entry and so gives 0, as does an unknown code. A trip through both
        // functions therefore turns mode 3 into 0, but brings 384 back as 384.
        if (entry.purpose == purpose && entry.mode != 16384)
            return entry.mode;
    }
    return 0;
}

QVariant DisplayParams::value(int key) const
{
    if (key == kDisplayMode)
        return purposeForMode(m_preview->displayMode);
    if (key == kLayerToShow)
        return m_preview->layerToShow;
    if (key == kItemToShow)
        return m_preview->itemToShow;
    return QVariant();
}

void DisplayParams::setValues(const QHash<int, QVariant> &values)
{
    // A key missing from the hash leaves its field as it was. A key that is present is taken even
    // if its value does not convert, in which case toInt() gives 0.
    if (values.contains(kDisplayMode))
        m_preview->displayMode = modeForPurpose(values.value(kDisplayMode).toInt());
    if (values.contains(kLayerToShow))
        m_preview->layerToShow = values.value(kLayerToShow).toInt();
    if (values.contains(kItemToShow))
        m_preview->itemToShow = values.value(kItemToShow).toInt();
}

QByteArray DisplayParams::hashBytes() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The casts fix the width: four bytes of mode, high byte first, then one for the flag. Mode 32
    // with grain on gives 00 00 00 20 01. Changing the order or the types changes every hash built
    // on these bytes.
    stream << qint32(m_preview->displayMode) << m_global->grain;
    return bytes;
}

void DisplayParams::detach()
{
    // Gives this object its own copy of each part at once instead of at the next write; a part
    // nobody else shares is not copied.
    m_global.detach();
    m_preview.detach();
    m_outputSharpening.detach();
}
