#pragma once

#include "Preset.h"

// The file settings of an output file: type (0 original, 3 JPEG, 4 TIFF,
// 9 PSD), TIFF compression and depth, JPEG level, colour space (1000 sRGB,
// 1002 Adobe RGB, 1003 ProPhoto RGB, 9999 original), output sharpening and
// resolution. Setters store any value; reading applies the ranges.
class FileTypePreset : public Preset
{
    Q_OBJECT

public:
    explicit FileTypePreset(QObject *parent = nullptr);

    int fileType() const { return m_fileType; }
    QString tiffCompression() const { return m_tiffCompression; }
    int tiffBytesPerChannel() const { return m_tiffBytesPerChannel; }
    int jpegCompressionLevel() const { return m_jpegCompressionLevel; }
    int colorspace() const { return m_colorspace; }
    int sharpenAmount() const { return m_sharpenAmount; }
    float sharpenRadius() const { return m_sharpenRadius; }
    int resolution() const { return m_resolution; }
    int resolutionUnit() const { return m_resolutionUnit; }
    void setFileType(int value);
    void setTiffCompression(const QString &value);
    void setTiffBytesPerChannel(int value);
    void setJpegCompressionLevel(int value);
    void setColorspace(int value);
    void setSharpenAmount(int value);
    void setSharpenRadius(float value);
    void setResolution(int value);
    void setResolutionUnit(int value);

    void sanitize();
    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

private:
    template <typename T> void assign(T &field, const T &value);

    int m_fileType = 4;
    QString m_tiffCompression = QStringLiteral("ZIP");
    int m_tiffBytesPerChannel = 2;
    int m_jpegCompressionLevel = 80;
    int m_colorspace = 1000;
    int m_sharpenAmount = 0;
    float m_sharpenRadius;
    int m_resolution = 300;
    int m_resolutionUnit = 0;
};
