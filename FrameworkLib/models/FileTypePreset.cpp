/*
 * Holds the output settings of a file and moves them to and from JSON. Edits go through the
 * setters, which share assign and announce real changes; loading fills the fields directly and
 * then lets sanitize bring them into range. Saving writes the fields as they stand, under the same
 * keys that loading reads.
 */
#include "FileTypePreset.h"

#include "OutputFileFields.h"
#include "OutputSharpen.h"

using namespace OutputFileFields;

FileTypePreset::FileTypePreset(QObject *parent)
    : Preset(parent),
      m_sharpenRadius(OutputSharpen::defaultRadiusByMediaType().value(OutputSharpen::defaultMediaType(), 0))
{
}

// Comparing first means that setting the present value again emits nothing, so an editor that
// writes back what it was just told does not start a loop of signals.
template <typename T> void FileTypePreset::assign(T &field, const T &value)
{
    if (value == field)
        return;
    field = value;
    emit dataChanged();
}

void FileTypePreset::setFileType(int value) { assign(m_fileType, value); }
void FileTypePreset::setTiffCompression(const QString &value) { assign(m_tiffCompression, value); }
void FileTypePreset::setTiffBytesPerChannel(int value) { assign(m_tiffBytesPerChannel, value); }
void FileTypePreset::setJpegCompressionLevel(int value) { assign(m_jpegCompressionLevel, value); }
void FileTypePreset::setColorspace(int value) { assign(m_colorspace, value); }
void FileTypePreset::setSharpenAmount(int value) { assign(m_sharpenAmount, value); }
void FileTypePreset::setSharpenRadius(float value) { assign(m_sharpenRadius, value); }
void FileTypePreset::setResolution(int value) { assign(m_resolution, value); }
void FileTypePreset::setResolutionUnit(int value) { assign(m_resolutionUnit, value); }

// Works in place and emits no dataChanged. Values from a fixed set fall back to a default, while
// those on a scale move to the nearest limit.
void FileTypePreset::sanitize()
{
    if (m_fileType != 0 && m_fileType != 3 && m_fileType != 4 && m_fileType != 9)
        m_fileType = 4;
    // The comparison is case-sensitive, so "zip" is also replaced by "ZIP".
    if (m_tiffCompression != QLatin1String("ZIP") && m_tiffCompression != QLatin1String("NONE")
        && m_tiffCompression != QLatin1String("ORIGINAL"))
        m_tiffCompression = QStringLiteral("ZIP");
    m_tiffBytesPerChannel = qBound(1, m_tiffBytesPerChannel, 2);
    // A level of 120 becomes 100 and one of -5 becomes 0.
    m_jpegCompressionLevel = qBound(0, m_jpegCompressionLevel, 100);
    if (m_colorspace != 1000 && m_colorspace != 1002 && m_colorspace != 1003 && m_colorspace != 9999)
        m_colorspace = 1000;
    // The amount is a choice, not a scale: 5 becomes 0, not 3.
    if (m_sharpenAmount < 0 || m_sharpenAmount > 3)
        m_sharpenAmount = 0;
    m_sharpenRadius = qBound(0.5f, m_sharpenRadius, 30.0f);
    // There is only a lower limit; 0 or a negative value becomes 300, and large values stay.
    if (m_resolution < 1)
        m_resolution = 300;
    if (m_resolutionUnit != 0 && m_resolutionUnit != 1)
        m_resolutionUnit = 0;
}

void FileTypePreset::readData(const QJsonObject &data)
{
    readInt(data, "fileType", m_fileType);
    readText(data, "tiffCompression", m_tiffCompression);
    readInt(data, "tiffBytesPerChannel", m_tiffBytesPerChannel);
    readInt(data, "jpegCompressionLevel", m_jpegCompressionLevel);
    readInt(data, "colorspace", m_colorspace);
    readInt(data, "sharpenAmount", m_sharpenAmount);
    readNumber(data, "sharpenRadius", m_sharpenRadius);
    readInt(data, "resolution", m_resolution);
    readInt(data, "resolutionUnit", m_resolutionUnit);
    // Has to come last, since the reads above may bring in any value the JSON holds.
    sanitize();
}

void FileTypePreset::writeData(QJsonObject &data) const
{
    data.insert(QStringLiteral("fileType"), m_fileType);
    data.insert(QStringLiteral("tiffCompression"), m_tiffCompression);
    data.insert(QStringLiteral("tiffBytesPerChannel"), m_tiffBytesPerChannel);
    data.insert(QStringLiteral("jpegCompressionLevel"), m_jpegCompressionLevel);
    data.insert(QStringLiteral("colorspace"), m_colorspace);
    data.insert(QStringLiteral("sharpenAmount"), m_sharpenAmount);
    data.insert(QStringLiteral("sharpenRadius"), double(m_sharpenRadius));
    data.insert(QStringLiteral("resolution"), m_resolution);
    data.insert(QStringLiteral("resolutionUnit"), m_resolutionUnit);
}
