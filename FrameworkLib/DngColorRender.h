#pragma once

#include <QMap>
#include <QPointF>
#include <QString>
#include <QVariant>

class DngCameraProfile;
class DngNegative;

// The colour-render state of a raw image: values under four-letter keys,
// some plain numbers, some the byte forms of the image's DNG negative colour
// data ("Nega"), its camera profile ("CaPr") and its as-shot white point
// ("WhXY"). Byte forms are QDataStream data at the stream's default
// settings (big-endian, double precision).
class DngColorRender
{
public:
    static constexpr double kDefaultWhiteX = 0.3324;
    static constexpr double kDefaultWhiteY = 0.3474;

    // No property stored: the image carries no raw colour data.
    bool isEmpty() const { return m_properties.isEmpty(); }
    const QMap<QString, QVariant>& properties() const { return m_properties; }

    void setNegative(const DngNegative& negative);
    // Reads "Nega" into the negative; leaves it as it is when absent.
    void negative(DngNegative& negative) const;

    void setCameraProfile(const DngCameraProfile& profile);
    // Resets the profile to a default one, then reads "CaPr" into it when
    // present.
    void cameraProfile(DngCameraProfile& profile) const;

    void setWhiteXY(double x, double y);
    // The stored white point; (0.3324, 0.3474) when absent.
    QPointF whiteXY() const;

private:
    QMap<QString, QVariant> m_properties;
};
