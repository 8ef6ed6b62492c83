/*
 * Translates the preview display mode between its integer value and a four-character parameter
 * code, and formats the preview state for debug output. Both directions search the same table, so
 * an entry added there serves both unless it is marked as not read back.
 */
#include "PreviewDisplayParams.h"

#include "FourCharCode.h"

#include <QDebug>
#include <QStringList>

namespace {

struct ModeParameter
{
    int mode;
    int parameter;
    bool readBack;
};

// 384 is both clipping displays at once (128 shadows, 256 highlights).
const ModeParameter kModes[] = {
    { 1, fourCharCode("BKpd"), true }, { 32, fourCharCode("BKpv"), true }, { 64, fourCharCode("LyMk"), true },
    { 128, fourCharCode("PVob"), true }, { 256, fourCharCode("PVow"), true }, { 384, fourCharCode("PVbo"), true },
    { 512, fourCharCode("PVsb"), true }, { 1024, fourCharCode("PVsw"), true }, { 2048, fourCharCode("PVsm"), true },
    { 4096, fourCharCode("PVsr"), true }, { 8192, fourCharCode("PVsa"), true }, { 0x4000, fourCharCode("PVit"), false },
    { 0x8000, fourCharCode("PVce"), true },
};

} // namespace

QString PreviewDisplayParams::flagsText(int flags)
{
    QStringList bits;
    for (int bit = 0; bit < 32; ++bit) {
        // Unsigned, so that bit 31 can be shifted and tested like the others. The value 384 gives
        // "QFlags(0x80|0x100)", and 0 gives "QFlags()".
        const quint32 mask = quint32(1) << bit;
        if (quint32(flags) & mask)
            bits << QStringLiteral("0x%1").arg(mask, 0, 16);
    }
    return QStringLiteral("QFlags(%1)").arg(bits.join(QLatin1Char('|')));
}

int PreviewDisplayParams::displayModeParameter() const
{
    // Modes are matched as whole values, not flag by flag: 384 has an entry of its own, while 129
    // falls through to "BKpp" although 1 and 128 are both listed.
    for (const ModeParameter& entry : kModes) {
        if (entry.mode == displayMode)
            return entry.parameter;
    }
    return fourCharCode("BKpp");
}

int PreviewDisplayParams::displayModeFromParameter(int parameter)
{
    for (const ModeParameter& entry : kModes) {
        if (entry.readBack && entry.parameter == parameter)
            return entry.mode;
    }
    // "BKpp" ends up here too, so a mode that is not in the table comes back as 0 after a round
    // trip.
    return 0;
}

QString PreviewDisplayParams::keyName(int key)
{
    if (key == fourCharCode("BKpm"))
        return QStringLiteral("keyPreviewDisplayMode");
    if (key == fourCharCode("PDli"))
        return QStringLiteral("keyPreviewDisplayItemToShow");
    if (key == fourCharCode("PDls"))
        return QStringLiteral("keyPreviewDisplayLayerToShow");
    return QStringLiteral("Unknown");
}

QDebug operator<<(QDebug debug, const PreviewDisplayParams& preview)
{
    // QDebug puts quotes around a QString but not around a plain character string, hence
    // qPrintable().
    debug << "_d:" << static_cast<const void*>(&preview) << "display mode:"
          << qPrintable(PreviewDisplayParams::flagsText(preview.displayMode)) << "layer to show:" << preview.layerToShow
          << "item to show:" << preview.itemToShow;
    return debug;
}
