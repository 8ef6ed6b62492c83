/*
 * Holds the resize settings as plain fields and moves them to and from a JSON object. The setters
 * share one helper that stores a value and emits dataChanged only when it differs from the old
 * one. Reading writes the fields directly, without that signal, and then repairs them in a single
 * pass. Writing puts the fields out as they stand, under the same keys that reading uses.
 */
#include "ImageSizingPreset.h"

#include "OutputFileFields.h"

using namespace OutputFileFields;

ImageSizingPreset::ImageSizingPreset(QObject *parent) : Preset(parent) {}

template <typename T> void ImageSizingPreset::assign(T &field, const T &value)
{
    // An equal value ends here, so writing back the value already held sends no signal and cannot
    // start a loop between a view and the preset.
    if (value == field)
        return;
    field = value;
    emit dataChanged();
}

void ImageSizingPreset::setResize(bool value) { assign(m_resize, value); }
void ImageSizingPreset::setResizeType(int value) { assign(m_resizeType, value); }
void ImageSizingPreset::setWidth(int value) { assign(m_width, value); }
void ImageSizingPreset::setHeight(int value) { assign(m_height, value); }
void ImageSizingPreset::setLinked(bool value) { assign(m_linked, value); }
void ImageSizingPreset::setLinkedWidth(int value) { assign(m_linkedWidth, value); }
void ImageSizingPreset::setLinkedHeight(int value) { assign(m_linkedHeight, value); }
void ImageSizingPreset::setSizeUnit(int value) { assign(m_sizeUnit, value); }
void ImageSizingPreset::setMatchOrientation(bool value) { assign(m_matchOrientation, value); }
void ImageSizingPreset::setMegapixels(double value) { assign(m_megapixels, value); }
void ImageSizingPreset::setPercentage(int value) { assign(m_percentage, value); }
void ImageSizingPreset::setResolution(int value) { assign(m_resolution, value); }
void ImageSizingPreset::setResolutionUnit(int value) { assign(m_resolutionUnit, value); }

// A value out of range falls back to a fixed default, not to the nearest limit: a percentage of 0
// becomes 100, not 1. The fields are written directly, so no dataChanged is sent.
void ImageSizingPreset::sanitize()
{
    if (m_resizeType < 0 || m_resizeType > 6)
        m_resizeType = 0;
    if (m_width < 1)
        m_width = 640;
    if (m_height < 1)
        m_height = 480;
    // Unlinked presets hold -1 for both linked sizes, whatever was read. Linked ones have each
    // size repaired by itself, so 0 x 200 becomes 640 x 200.
    if (!m_linked) {
        m_linkedWidth = -1;
        m_linkedHeight = -1;
    } else {
        if (m_linkedWidth < 1)
            m_linkedWidth = 640;
        if (m_linkedHeight < 1)
            m_linkedHeight = 480;
    }
    if (m_sizeUnit < 0 || m_sizeUnit > 2)
        m_sizeUnit = 0;
    // Written as a negated comparison so that NaN, for which comparisons are false, also falls
    // back to 1.0.
    if (!(m_megapixels >= 0.001))
        m_megapixels = 1.0;
    if (m_percentage < 1 || m_percentage > 100)
        m_percentage = 100;
    if (m_resolution < 1)
        m_resolution = 300;
    if (m_resolutionUnit != 0 && m_resolutionUnit != 1)
        m_resolutionUnit = 0;
}

void ImageSizingPreset::readData(const QJsonObject &data)
{
    readBool(data, "resize", m_resize);
    readInt(data, "resizeType", m_resizeType);
    readInt(data, "width", m_width);
    readInt(data, "height", m_height);
    readBool(data, "linked", m_linked);
    readInt(data, "linkedWidth", m_linkedWidth);
    readInt(data, "linkedHeight", m_linkedHeight);
    readInt(data, "sizeUnit", m_sizeUnit);
    readBool(data, "matchOrientation", m_matchOrientation);
    readNumber(data, "megapixels", m_megapixels);
    readInt(data, "percentage", m_percentage);
    readInt(data, "resolution", m_resolution);
    readInt(data, "resolutionUnit", m_resolutionUnit);
    // Must follow the last read, because the check of the linked sizes depends on m_linked.
    sanitize();
}

// Applies no ranges: a value that a setter stored out of range is written as it is and repaired
// when it is read again.
void ImageSizingPreset::writeData(QJsonObject &data) const
{
    data.insert(QStringLiteral("resize"), m_resize);
    data.insert(QStringLiteral("resizeType"), m_resizeType);
    data.insert(QStringLiteral("width"), m_width);
    data.insert(QStringLiteral("height"), m_height);
    data.insert(QStringLiteral("linked"), m_linked);
    data.insert(QStringLiteral("linkedWidth"), m_linkedWidth);
    data.insert(QStringLiteral("linkedHeight"), m_linkedHeight);
    data.insert(QStringLiteral("sizeUnit"), m_sizeUnit);
    data.insert(QStringLiteral("matchOrientation"), m_matchOrientation);
    data.insert(QStringLiteral("megapixels"), m_megapixels);
    data.insert(QStringLiteral("percentage"), m_percentage);
    data.insert(QStringLiteral("resolution"), m_resolution);
    data.insert(QStringLiteral("resolutionUnit"), m_resolutionUnit);
}
