#pragma once

#include "Preset.h"

// The resize settings of an output file: whether and how to resize (0
// dimensions, 1 long edge, 2 short edge, 3 megapixels, 4 percentage, 5
// height, 6 width), the target size in pixels, the linked ratio, the unit
// shown, orientation matching and resolution. Setters store any value;
// reading applies the ranges.
class ImageSizingPreset : public Preset
{
    Q_OBJECT

public:
    explicit ImageSizingPreset(QObject *parent = nullptr);

    bool resize() const { return m_resize; }
    int resizeType() const { return m_resizeType; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool linked() const { return m_linked; }
    int linkedWidth() const { return m_linkedWidth; }
    int linkedHeight() const { return m_linkedHeight; }
    int sizeUnit() const { return m_sizeUnit; }
    bool matchOrientation() const { return m_matchOrientation; }
    double megapixels() const { return m_megapixels; }
    int percentage() const { return m_percentage; }
    int resolution() const { return m_resolution; }
    int resolutionUnit() const { return m_resolutionUnit; }
    void setResize(bool value);
    void setResizeType(int value);
    void setWidth(int value);
    void setHeight(int value);
    void setLinked(bool value);
    void setLinkedWidth(int value);
    void setLinkedHeight(int value);
    void setSizeUnit(int value);
    void setMatchOrientation(bool value);
    void setMegapixels(double value);
    void setPercentage(int value);
    void setResolution(int value);
    void setResolutionUnit(int value);

    void sanitize();
    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

private:
    template <typename T> void assign(T &field, const T &value);

    bool m_resize = false;
    int m_resizeType = 0;
    int m_width = 640;
    int m_height = 480;
    bool m_linked = false;
    int m_linkedWidth = -1;
    int m_linkedHeight = -1;
    int m_sizeUnit = 0;
    bool m_matchOrientation = true;
    double m_megapixels = 1.0;
    int m_percentage = 100;
    int m_resolution = 300;
    int m_resolutionUnit = 0;
};
