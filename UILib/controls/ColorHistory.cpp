/*
 * Keeps the recent colours in the shared settings, with the list in memory as a working copy.
 * Construction reads the list, and add writes all of it back.
 */
#include "ColorHistory.h"

#include "SharedSettings.h"

ColorHistory::ColorHistory()
{
    SharedSettings settings;
    settings.beginGroup(QStringLiteral("ColorHistory"));
    for (int i = 0; i < kSize; ++i) {
        BFColor colour;
        const QString text = settings.value(QString::number(i)).toString();
        // Settings files are edited by hand too: components out of their
        // model's range are brought into it.
        if (!text.isEmpty()) {
            colour.fromString(text);
            colour.constrain();
        }
        // Appended even when nothing was stored, so the list has kSize entries and add can index
        // them all.
        colours_.append(colour);
    }
}

BFColor ColorHistory::at(int index) const
{
    return colours_.value(index);
}

void ColorHistory::add(const BFColor& colour)
{
    colours_.prepend(colour);
    colours_.resize(kSize);
    SharedSettings settings;
    settings.beginGroup(QStringLiteral("ColorHistory"));
    for (int i = 0; i < kSize; ++i)
        settings.setValue(QString::number(i), colours_.at(i).toString());
}

QVector<BFColor> ColorHistory::loadColorHistory()
{
    const ColorHistory stored;
    return stored.colours_;
}

void ColorHistory::addColorToHistory(const BFColor& colour)
{
    // Read afresh from the settings, so colours stored since by another control are kept.
    ColorHistory stored;
    stored.add(colour);
}
