#pragma once

#include <QMap>
#include <QPointF>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

#include "DNGSDKInfoProxy.h"
#include "LibRawInfoProxy.h"

class DngCameraProfile;
class DngNegative;

// The colour-render state of a raw image: values under four-letter keys,
// some plain numbers, some the byte forms of the image's DNG negative colour
// data ("Nega"), its camera profile ("CaPr") and its as-shot white point
// ("WhXY"). Byte forms are QDataStream data at the stream's default
// settings (big-endian, double precision). Stored states come back from
// cache files, which are outside input: every count and size is bounded
// before anything is allocated for it, and damaged parts read as absent.
class DngColorRender
{
public:
    static constexpr double kDefaultWhiteX = 0.3324;
    static constexpr double kDefaultWhiteY = 0.3474;

    static constexpr qint32 kVersion = 10001;

    // The shot values of a raw read through LibRaw; empty unless the raw
    // reader set them.
    std::shared_ptr<LibRawInfoProxy> libRawInfo;
    // The render defaults of a DNG; empty unless the DNG reader set them.
    std::shared_ptr<DNGSDKInfoProxy> dngSdkInfo;

    // The byte form carried in a developed buffer's organisation: version,
    // properties, then the presence and fields of the decoder records.
    // out holds exactly the form afterwards.
    void serialize(std::vector<char>& out) const;
    // Restores from the byte form. Empty input or another version leave no
    // properties and the records as they were.
    void deserialize(const std::vector<char>& in);
    // True for empty input and for the version this class writes.
    static bool isSupportedVersion(const std::vector<char>& in);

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

    // Plain numbers under their keys ("BBlk", "BExp", "ISO", ...); 0 when absent.
    void setDoubleValue(const QString& key, double value);
    double doubleValue(const QString& key) const;
    void setIntValue(const QString& key, int value);
    int intValue(const QString& key) const;

    // The named values of the key table; 0 when absent.
    void setBaselineBlack(double v) { setDoubleValue(QStringLiteral("BBlk"), v); }
    double baselineBlack() const { return doubleValue(QStringLiteral("BBlk")); }
    void setBaselineExposure(double v) { setDoubleValue(QStringLiteral("BExp"), v); }
    double baselineExposure() const { return doubleValue(QStringLiteral("BExp")); }
    void setNeutralTemperature(double v) { setDoubleValue(QStringLiteral("NTmp"), v); }
    double neutralTemperature() const { return doubleValue(QStringLiteral("NTmp")); }
    void setNeutralTint(double v) { setDoubleValue(QStringLiteral("NTnt"), v); }
    double neutralTint() const { return doubleValue(QStringLiteral("NTnt")); }
    void setKelvinTemperatureAdjust(double v) { setDoubleValue(QStringLiteral("KTmp"), v); }
    double kelvinTemperatureAdjust() const { return doubleValue(QStringLiteral("KTmp")); }
    void setKelvinTintAdjust(double v) { setDoubleValue(QStringLiteral("KTnt"), v); }
    double kelvinTintAdjust() const { return doubleValue(QStringLiteral("KTnt")); }
    void setNeutralExposure(double v) { setDoubleValue(QStringLiteral("NExp"), v); }
    double neutralExposure() const { return doubleValue(QStringLiteral("NExp")); }
    void setNeutralContrast(double v) { setDoubleValue(QStringLiteral("NCnt"), v); }
    double neutralContrast() const { return doubleValue(QStringLiteral("NCnt")); }
    void setNeutralSaturation(double v) { setDoubleValue(QStringLiteral("NSat"), v); }
    double neutralSaturation() const { return doubleValue(QStringLiteral("NSat")); }
    void setIso(int v) { setIntValue(QStringLiteral("ISO"), v); }
    int iso() const { return intValue(QStringLiteral("ISO")); }

    void setWhiteXY(double x, double y);
    // The stored white point; (0.3324, 0.3474) when absent.
    QPointF whiteXY() const;

private:
    QMap<QString, QVariant> m_properties;
};
