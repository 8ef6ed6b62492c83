#pragma once

#include "Preset.h"

// A LUT file (a plain file name in one of the two LUT folders) with the
// colour space it was made for (1000 sRGB, 1002 Adobe RGB, 1003 ProPhoto
// RGB), its interpolation (1 tetrahedral, 0 trilinear), its dimensions (1
// or 3) and entries per dimension (2..65536); 0 for a shape not given.
class LUTPreset : public Preset
{
    Q_OBJECT

public:
    explicit LUTPreset(QObject *parent = nullptr);

    QString filename() const { return m_filename; }
    int colorSpace() const { return m_colorSpace; }
    int interpolationMethod() const { return m_interpolationMethod; }
    int dimensions() const { return m_dimensions; }
    int size() const { return m_size; }
    void setFilename(const QString &filename);
    // Codes other than 1000, 1002 and 1003 are ignored.
    void setColorSpace(int colorSpace);
    void setInterpolationMethod(int method);
    void setDimensions(int dimensions);
    void setSize(int size);

    // Unacceptable values read as the defaults; a "filename" with a folder
    // part reads as empty.
    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

private:
    void setNumber(int &field, int value);

    QString m_filename;
    int m_colorSpace = 1003;
    int m_interpolationMethod = 1;
    int m_dimensions = 0;
    int m_size = 0;
};
