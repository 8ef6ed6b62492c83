/*
 * Holds one LUT preset's values and moves them to and from JSON. Setters store a value and emit
 * dataChanged only when it differs, so setting the same value twice signals once. Reading follows
 * another path: readData fills the members directly, checks each number against its accepted codes
 * or range, and emits nothing itself.
 */
#include "LUTPreset.h"

#include "PresetFileFolders.h"

#include <QJsonValue>

namespace {
bool isColorSpace(int code)
{
    return code == 1000 || code == 1002 || code == 1003;
}

// A whole number, else 0.
int integerOf(const QJsonValue &value)
{
    const double number = value.toDouble();
    return number == double(int(number)) ? int(number) : 0;
}
} // namespace

LUTPreset::LUTPreset(QObject *parent) : Preset(parent) {}

// The setters pass one of the int members by reference, so the comparison and the signal live in
// one place.
void LUTPreset::setNumber(int &field, int value)
{
    if (value == field)
        return;
    field = value;
    emit dataChanged();
}

void LUTPreset::setFilename(const QString &filename)
{
    if (filename == m_filename)
        return;
    m_filename = filename;
    emit dataChanged();
}

void LUTPreset::setColorSpace(int colorSpace)
{
    if (isColorSpace(colorSpace))
        setNumber(m_colorSpace, colorSpace);
}

void LUTPreset::setInterpolationMethod(int method)
{
    setNumber(m_interpolationMethod, method);
}

void LUTPreset::setDimensions(int dimensions)
{
    setNumber(m_dimensions, dimensions);
}

void LUTPreset::setSize(int size)
{
    setNumber(m_size, size);
}

void LUTPreset::readData(const QJsonObject &data)
{
    // Defaults go in first, so that a preset read a second time keeps nothing from its earlier
    // data when a key is missing.
    m_colorSpace = 1003;
    m_interpolationMethod = 1;
    m_dimensions = 0;
    m_size = 0;
    m_filename = PresetFileFolders::plainFileName(data.value(QStringLiteral("filename")).toString());
    if (data.contains(QStringLiteral("colorSpace"))) {
        const int code = integerOf(data.value(QStringLiteral("colorSpace")));
        if (isColorSpace(code))
            m_colorSpace = code;
    }
    if (data.contains(QStringLiteral("interpolationMethod"))) {
        const int method = integerOf(data.value(QStringLiteral("interpolationMethod")));
        if (method == 0 || method == 1)
            m_interpolationMethod = method;
    }
    if (data.contains(QStringLiteral("dimensions"))) {
        const int dimensions = integerOf(data.value(QStringLiteral("dimensions")));
        if (dimensions == 1 || dimensions == 3)
            m_dimensions = dimensions;
    }
    if (data.contains(QStringLiteral("size"))) {
        const int size = integerOf(data.value(QStringLiteral("size")));
        // A size of 1 or 65537 fails the test and leaves the 0 set above.
        if (size >= 2 && size <= 65536)
            m_size = size;
    }
}

void LUTPreset::writeData(QJsonObject &data) const
{
    data.insert(QStringLiteral("filename"), m_filename);
    data.insert(QStringLiteral("colorSpace"), m_colorSpace);
    data.insert(QStringLiteral("interpolationMethod"), m_interpolationMethod);
    data.insert(QStringLiteral("dimensions"), m_dimensions);
    data.insert(QStringLiteral("size"), m_size);
}
