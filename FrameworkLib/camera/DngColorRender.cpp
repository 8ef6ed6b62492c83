/*
 * Packs a raw image's colour state into a map of keyed values and turns that map into bytes and
 * back. The setters flatten the negative and the profile into one byte array each, through small
 * writer helpers that have matching readers beside them; the getters unpack the arrays again on
 * each call. serialize writes the version, the whole map and the two optional records, and
 * deserialize reads them in the same order. Fields inside a byte array carry no name or tag, so a
 * writer and its reader have to change together, or stored states are misread.
 */
#include "DngColorRender.h"

#include "DngCameraProfile.h"
#include "DngNegative.h"
#include "PlainVariantReader.h"

#include <QByteArray>
#include <QDataStream>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The keys are part of the stored form, since serialize writes the map with them. Under a changed
// key, states stored earlier would read as having no such entry.
const QString kNegativeKey = QStringLiteral("Nega");
const QString kProfileKey = QStringLiteral("CaPr");
const QString kWhiteKey = QStringLiteral("WhXY");

// A matrix or vector larger than this is damaged data, not a colour model.
constexpr qint32 kMaxElements = 64;
// Bounds of the hue/saturation maps and the tone curve a stored state may
// hold: well above any camera profile's, well below what would exhaust memory.
constexpr qint32 kMaxMapDivisions = 360;
// At 24 bytes an entry this holds a map to 24 MiB; the limit on each axis alone would let through
// 360 * 360 * 360 = 46,656,000 entries.
constexpr qint64 kMaxMapEntries = 1 << 20;
constexpr qint32 kMaxCurvePoints = 8192;
// A stored state beyond this is damaged: the state is a few kilobytes.
constexpr size_t kMaxFormBytes = size_t(64) << 20;

// The count includes the terminating zero: "ab" becomes the count 3, two characters and the zero,
// 7 bytes in all. An empty text becomes the count 1 and the zero, which readText turns back into
// an empty string.
QByteArray textForm(const std::string& text)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(text.size() + 1);
    out.writeRawData(text.data(), int(text.size()));
    out << quint8(0);
    return bytes;
}

std::string readText(const QByteArray& bytes)
{
    QDataStream in(bytes);
    qint32 length = 0;
    in >> length;
    // The length comes from the stored bytes, so it is held against their size before the buffer
    // is allocated. That size still includes the 4 bytes of the count; the check on readRawData
    // catches a length that fits only because of them.
    if (length <= 1 || length > bytes.size())
        return std::string();
    QByteArray text(length, '\0');
    if (in.readRawData(text.data(), length) != length)
        return std::string();
    // Up to the terminating zero.
    return std::string(text.constData());
}

// The values go out in the order values() gives them, and readMatrix hands them to the DngMatrix
// constructor in that same order. A 3 by 3 matrix takes 8 + 9 * 8 = 80 bytes.
QByteArray matrixForm(const DngMatrix& m)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(m.rows()) << qint32(m.columns());
    for (double v : m.values())
        out << v;
    return bytes;
}

DngMatrix readMatrix(const QByteArray& bytes)
{
    QDataStream in(bytes);
    qint32 rows = 0;
    qint32 columns = 0;
    in >> rows >> columns;
    if (rows <= 0 || columns <= 0 || rows > kMaxElements || columns > kMaxElements)
        return DngMatrix();
    std::vector<double> values(size_t(rows) * size_t(columns), 0.0);
    for (double& v : values)
        in >> v;
    // One check after the loop is enough, because a stream that has run out keeps its error
    // status. A matrix cut short is dropped whole instead of coming back with zeros at its end.
    if (in.status() != QDataStream::Ok)
        return DngMatrix();
    return DngMatrix(rows, columns, values);
}

QByteArray vectorForm(const DngVector& v)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(v.size());
    for (double e : v)
        out << e;
    return bytes;
}

// A count that is zero, negative or above kMaxElements gives an empty vector, and so do too few
// bytes. Callers therefore cannot tell a damaged vector from one stored empty.
DngVector readVector(const QByteArray& bytes)
{
    QDataStream in(bytes);
    qint32 count = 0;
    in >> count;
    if (count <= 0 || count > kMaxElements)
        return DngVector();
    DngVector values(size_t(count), 0.0);
    for (double& e : values)
        in >> e;
    if (in.status() != QDataStream::Ok)
        return DngVector();
    return values;
}

QByteArray xyForm(double x, double y)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << x << y;
    return bytes;
}

// Divisions, then the deltas hue by hue, saturation within hue, value
// within saturation; the deltas only for a valid map. An invalid map keeps
// its divisions, so that the render can say which map it skips.
QByteArray mapForm(const DngHueSatMap& map)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(map.hueDivisions()) << qint32(map.satDivisions()) << qint32(map.valDivisions());
    if (!map.isValid())
        return bytes;
    for (int h = 0; h < map.hueDivisions(); ++h)
        for (int s = 0; s < map.satDivisions(); ++s)
            for (int v = 0; v < map.valDivisions(); ++v)
            {
                const DngHueSatMap::Delta d = map.delta(h, s, v);
                out << d.hueShift << d.satScale << d.valScale;
            }
    return bytes;
}

// An empty map for absent, damaged or oversized data.
DngHueSatMap readMap(const QByteArray& bytes)
{
    QDataStream in(bytes);
    qint32 hue = 0;
    qint32 sat = 0;
    qint32 val = 0;
    in >> hue >> sat >> val;
    DngHueSatMap map;
    if (in.status() != QDataStream::Ok || hue < 0 || sat < 0 || val < 0 || hue > kMaxMapDivisions ||
        sat > kMaxMapDivisions || val > kMaxMapDivisions)
        return map;
    // Divisions that make no grid carry no deltas.
    if (hue < 1 || sat < 2 || val < 1)
    {
        map.setDivisions(hue, sat, val);
        return map;
    }
    // The product is formed in 64 bits, so it cannot overflow before it is compared. A map of 90 *
    // 30 * 1 = 2,700 entries passes here and then needs 12 + 2,700 * 24 = 64,812 bytes to pass the
    // size check.
    if (qint64(hue) * sat * val > kMaxMapEntries)
        return map;
    // Three floats of 8 bytes each per entry must be there before anything
    // is allocated for them.
    if (qint64(bytes.size()) < 12 + qint64(hue) * sat * val * 24)
        return map;
    map.setDivisions(hue, sat, val);
    // The entries carry no indices, so the loops have to nest as they do in mapForm; with two of
    // them swapped, deltas would land on other grid points.
    for (int h = 0; h < hue; ++h)
        for (int s = 0; s < sat; ++s)
            for (int v = 0; v < val; ++v)
            {
                DngHueSatMap::Delta d;
                in >> d.hueShift >> d.satScale >> d.valScale;
                map.setDelta(h, s, v, d);
            }
    if (in.status() != QDataStream::Ok)
        return DngHueSatMap();
    return map;
}

QByteArray toneCurveForm(const DngCameraProfile& profile)
{
    QByteArray bytes;
    // An invalid curve becomes an empty array. readToneCurve then finds the count 0 and returns no
    // points, so such a curve comes back as none.
    if (!profile.hasValidToneCurve())
        return bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(profile.toneCurve.size());
    for (const auto& point : profile.toneCurve)
        out << point.first << point.second;
    return bytes;
}

std::vector<std::pair<double, double>> readToneCurve(const QByteArray& bytes)
{
    std::vector<std::pair<double, double>> curve;
    QDataStream in(bytes);
    qint32 count = 0;
    in >> count;
    // A point is two doubles, so 3 points need 4 + 3 * 16 = 52 bytes; this is checked before
    // resize allocates anything.
    if (count <= 0 || count > kMaxCurvePoints || qint64(bytes.size()) < 4 + qint64(count) * 16)
        return curve;
    curve.resize(size_t(count));
    for (auto& point : curve)
        in >> point.first >> point.second;
    if (in.status() != QDataStream::Ok)
        curve.clear();
    return curve;
}

// A real as a signed rational of denominator 100.
double hundredths(double value)
{
    // NaN and the infinities have no rational form, and lround in setCameraProfile has no defined
    // result for them.
    if (!std::isfinite(value))
        return 0.0;
    return std::round(value * 100.0) / 100.0;
}

} // namespace

// Each matrix, vector and text is streamed as a QByteArray, which brings its own length, so bad
// contents in one part do not shift the parts after it. The sequence is fixed: a missing white
// point is written as (0, 0) instead of being left out, because negative() reads a pair at that
// place.
void DngColorRender::setNegative(const DngNegative& negative)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(negative.colorChannels) << qint32(negative.colorimetricReference);
    out << textForm(negative.cameraCalibrationSignature);
    out << matrixForm(negative.cameraCalibration1) << matrixForm(negative.cameraCalibration2);
    out << vectorForm(negative.cameraNeutral());
    out << (negative.hasCameraWhiteXY() ? xyForm(negative.cameraWhiteX(), negative.cameraWhiteY())
                                        : xyForm(0.0, 0.0));
    // Exactly one entry per colour channel; 1.0 where the negative has none.
    DngVector balance(size_t(std::max(negative.colorChannels, 0)), 1.0);
    // For 3 channels and a balance of (0.9, 1.1) this gives (0.9, 1.1, 1.0); entries beyond the
    // channel count are dropped.
    for (size_t i = 0; i < balance.size() && i < negative.analogBalance().size(); ++i)
        balance[i] = negative.analogBalance()[i];
    out << vectorForm(balance);
    out << negative.baselineExposure();
    m_properties.insert(kNegativeKey, bytes);
}

void DngColorRender::negative(DngNegative& negative) const
{
    const auto found = m_properties.constFind(kNegativeKey);
    if (found == m_properties.constEnd())
        return;
    QDataStream in(found.value().toByteArray());
    qint32 channels = 0;
    qint32 reference = 0;
    QByteArray signature, calibration1, calibration2, neutral, white, balance;
    double baselineExposure = 0.0;
    in >> channels >> reference >> signature >> calibration1 >> calibration2 >> neutral >> white
        >> balance >> baselineExposure;

    // A stored entry replaces all of these fields even when its bytes end early: QDataStream then
    // yields zeros and empty arrays, from which the readers make empty values.
    negative.colorChannels = channels;
    negative.colorimetricReference = reference;
    negative.cameraCalibrationSignature = readText(signature);
    negative.cameraCalibration1 = readMatrix(calibration1);
    negative.cameraCalibration2 = readMatrix(calibration2);
    negative.setCameraNeutral(readVector(neutral));
    QDataStream whiteIn(white);
    double x = 0.0;
    double y = 0.0;
    whiteIn >> x >> y;
    negative.setCameraWhiteXY(x, y);
    negative.setAnalogBalance(readVector(balance));
    negative.setBaselineExposure(baselineExposure);
}

void DngColorRender::setCameraProfile(const DngCameraProfile& profile)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << textForm(profile.calibrationSignature);
    out << qint32(profile.calibrationIlluminant1) << qint32(profile.calibrationIlluminant2);
    out << matrixForm(profile.colorMatrix1) << matrixForm(profile.colorMatrix2)
        << matrixForm(profile.forwardMatrix1) << matrixForm(profile.forwardMatrix2)
        << matrixForm(profile.reductionMatrix1) << matrixForm(profile.reductionMatrix2);
    out << qint32(profile.hueSatMapEncoding) << mapForm(profile.hueSatMap1) << mapForm(profile.hueSatMap2);
    out << qint32(profile.lookTableEncoding) << mapForm(profile.lookTable);
    out << toneCurveForm(profile);
    // Denominator first, then numerator.
    QByteArray offset;
    QDataStream offsetOut(&offset, QIODevice::WriteOnly);
    // An offset of 0.126 is rounded to 0.13 and stored as 100 and 13. lround is needed after the
    // scaling because a product such as 0.29 * 100 comes out just below 29, and a plain cast would
    // cut it to 28.
    offsetOut << qint32(100) << qint32(std::lround(hundredths(profile.baselineExposureOffset) * 100.0));
    out << offset;
    m_properties.insert(kProfileKey, bytes);
}

void DngColorRender::cameraProfile(DngCameraProfile& profile) const
{
    profile = DngCameraProfile();
    const auto found = m_properties.constFind(kProfileKey);
    if (found == m_properties.constEnd())
        return;
    QDataStream in(found.value().toByteArray());
    QByteArray signature;
    qint32 illuminant1 = 0;
    qint32 illuminant2 = 0;
    // Filled in the order setCameraProfile writes: the colour, forward and reduction matrices,
    // each as 1 and then 2. The indices used below rely on it.
    QByteArray matrices[6];
    qint32 mapEncoding = 0;
    qint32 lookEncoding = 0;
    QByteArray map1, map2, look, curve, offset;
    in >> signature >> illuminant1 >> illuminant2;
    for (QByteArray& m : matrices)
        in >> m;
    in >> mapEncoding >> map1 >> map2 >> lookEncoding >> look >> curve >> offset;
    profile.calibrationSignature = readText(signature);
    profile.calibrationIlluminant1 = illuminant1;
    profile.calibrationIlluminant2 = illuminant2;
    profile.colorMatrix1 = readMatrix(matrices[0]);
    profile.colorMatrix2 = readMatrix(matrices[1]);
    profile.forwardMatrix1 = readMatrix(matrices[2]);
    profile.forwardMatrix2 = readMatrix(matrices[3]);
    profile.reductionMatrix1 = readMatrix(matrices[4]);
    profile.reductionMatrix2 = readMatrix(matrices[5]);
    // Any stored number other than Srgb becomes Linear, so damaged data cannot put a value outside
    // these two into the profile.
    profile.hueSatMapEncoding = mapEncoding == DngHueSatMap::Srgb ? DngHueSatMap::Srgb : DngHueSatMap::Linear;
    profile.hueSatMap1 = readMap(map1);
    profile.hueSatMap2 = readMap(map2);
    profile.lookTableEncoding = lookEncoding == DngHueSatMap::Srgb ? DngHueSatMap::Srgb : DngHueSatMap::Linear;
    profile.lookTable = readMap(look);
    profile.toneCurve = readToneCurve(curve);
    QDataStream offsetIn(offset);
    qint32 denominator = 0;
    qint32 numerator = 0;
    offsetIn >> denominator >> numerator;
    // An empty offset leaves the denominator 0, which gives an offset of 0 instead of a division
    // by zero. The stored pair 100 and 13 gives 0.13.
    profile.baselineExposureOffset = denominator != 0 ? hundredths(double(numerator) / double(denominator)) : 0.0;
}

void DngColorRender::setDoubleValue(const QString& key, double value)
{
    m_properties.insert(key, value);
}

double DngColorRender::doubleValue(const QString& key) const
{
    // QVariant converts between number types, so a value stored with setIntValue can be read here
    // too. Both setters share one map, and the later one replaces the earlier under the same key.
    return m_properties.value(key, 0.0).toDouble();
}

void DngColorRender::setIntValue(const QString& key, int value)
{
    m_properties.insert(key, value);
}

int DngColorRender::intValue(const QString& key) const
{
    return m_properties.value(key, 0).toInt();
}

void DngColorRender::setWhiteXY(double x, double y)
{
    m_properties.insert(kWhiteKey, xyForm(x, y));
}

QPointF DngColorRender::whiteXY() const
{
    const auto found = m_properties.constFind(kWhiteKey);
    if (found == m_properties.constEnd())
        return QPointF(kDefaultWhiteX, kDefaultWhiteY);
    QDataStream in(found.value().toByteArray());
    double x = 0.0;
    double y = 0.0;
    in >> x >> y;
    return QPointF(x, y);
}

void DngColorRender::serialize(std::vector<char>& out) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << kVersion << m_properties;
    // The flag is written even when there is no record, since the fields that may follow have no
    // length or key of their own by which a reader could notice them.
    stream << bool(libRawInfo);
    if (libRawInfo) {
        const LibRawInfoProxy& info = *libRawInfo;
        stream << info.iso << info.exposureMidPointShift << info.fullColorNikon;
        for (float m : info.cameraMultipliers)
            stream << m;
        for (float m : info.presetMultipliers)
            stream << m;
    }
    stream << bool(dngSdkInfo);
    if (dngSdkInfo)
        stream << dngSdkInfo->exposure << dngSdkInfo->shadows;
    out.assign(bytes.constData(), bytes.constData() + bytes.size());
}

void DngColorRender::deserialize(const std::vector<char>& in)
{
    m_properties.clear();
    // The limit also keeps the size well within an int for the cast below.
    if (in.empty() || in.size() > kMaxFormBytes)
        return;
    // fromRawData wraps the caller's memory without copying it, so the array and the stream on it
    // are valid only while in stays unchanged. Neither outlives this call.
    const QByteArray bytes = QByteArray::fromRawData(in.data(), int(in.size()));
    QDataStream stream(bytes);
    qint32 version = 0;
    stream >> version;
    if (version != kVersion)
        return;
    // Only plain values: the bytes may come from a cache file, and QVariant's
    // own loader would hand any type in them to QtGui.
    m_properties = PlainVariantReader(stream).readMap();
    // After a map that failed to read, the position of the flags and records is unknown, so
    // nothing more is read and the records are dropped too. The earlier returns leave the records
    // in place.
    if (stream.status() != QDataStream::Ok) {
        m_properties.clear();
        libRawInfo.reset();
        dngSdkInfo.reset();
        return;
    }
    bool hasLibRaw = false;
    stream >> hasLibRaw;
    if (hasLibRaw) {
        // The fields are read into a new record instead of the current one, because libRawInfo is
        // shared: other holders of the former record keep their values.
        auto info = std::make_shared<LibRawInfoProxy>();
        stream >> info->iso >> info->exposureMidPointShift >> info->fullColorNikon;
        for (float& m : info->cameraMultipliers)
            stream >> m;
        for (float& m : info->presetMultipliers)
            stream >> m;
        libRawInfo = info;
    } else {
        libRawInfo.reset();
    }
    bool hasDngInfo = false;
    // When the bytes have already run out, the flag reads as false and any former record is
    // dropped.
    stream >> hasDngInfo;
    if (hasDngInfo) {
        auto info = std::make_shared<DNGSDKInfoProxy>();
        stream >> info->exposure >> info->shadows;
        dngSdkInfo = info;
    } else {
        dngSdkInfo.reset();
    }
}

// Looks at the version alone, so true does not promise that deserialize can read the rest. Input
// of 1 to 3 bytes is too short for the number, which sets the stream's error status and gives
// false.
bool DngColorRender::isSupportedVersion(const std::vector<char>& in)
{
    if (in.empty())
        return true;
    const QByteArray bytes = QByteArray::fromRawData(in.data(), int(in.size()));
    QDataStream stream(bytes);
    qint32 version = 0;
    stream >> version;
    return stream.status() == QDataStream::Ok && version == kVersion;
}
