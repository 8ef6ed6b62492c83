/*
 * Stores a camera colour model as packed byte blocks and plain numbers in one property map, and
 * turns that map into a versioned byte stream and back. The negative, the camera profile and the
 * white point have a block each, written and read by paired methods whose field order must agree.
 * Matrices, vectors and texts are nested as byte arrays with their own length. Two optional
 * information records follow the map in the stream, each behind a flag.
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

// setDoubleValue and setIntValue write to the same map, so their keys must differ from these three
// or they replace a block. Changing a key makes blocks stored under the old one unreachable.
const QString kNegativeKey = QStringLiteral("Nega");
const QString kProfileKey = QStringLiteral("CaPr");
const QString kWhiteKey = QStringLiteral("WhXY");

// A matrix or vector larger than this is damaged data, not a colour model.
constexpr qint32 kMaxElements = 64;

QByteArray textForm(const std::string& text)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The length counts the terminating zero: "abc" is written as 4 followed by four bytes.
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
    // A length of 1 is the bare terminator. The upper bound keeps a damaged length from causing a
    // huge allocation.
    if (length <= 1 || length > bytes.size())
        return std::string();
    QByteArray text(length, '\0');
    // The bound above includes the four length bytes, so a slightly excessive length gets past it.
    // Eight bytes claiming a length of 6 hold just 4 text bytes, and the short read ends here.
    if (in.readRawData(text.data(), length) != length)
        return std::string();
    // Up to the terminating zero.
    return std::string(text.constData());
}

QByteArray matrixForm(const DngMatrix& m)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The dimensions come first so that readMatrix can size its storage; a 3 x 3 matrix takes 8 +
    // 72 bytes.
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
    // Tested before allocating, which limits a damaged block to 64 x 64 values. An empty matrix is
    // written with its dimensions and comes back as a default one through this same exit.
    if (rows <= 0 || columns <= 0 || rows > kMaxElements || columns > kMaxElements)
        return DngMatrix();
    std::vector<double> values(size_t(rows) * size_t(columns), 0.0);
    for (double& v : values)
        in >> v;
    // A block that ends early sets the stream's status; the partly filled values are dropped
    // instead of passing as a matrix padded with zeros.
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

DngVector readVector(const QByteArray& bytes)
{
    QDataStream in(bytes);
    qint32 count = 0;
    in >> count;
    // Same bounds as for matrices; a count of 0 is how an empty vector is stored.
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

// An empty hue/saturation map: no divisions.
QByteArray emptyMapForm()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(0) << qint32(0) << qint32(0);
    return bytes;
}

} // namespace

// Packs the parts of the negative that the colour model needs into one block, replacing an earlier
// one. negative() reads the fields in this same order, so a change here needs the same change
// there.
void DngColorRender::setNegative(const DngNegative& negative)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(negative.colorChannels) << qint32(negative.colorimetricReference);
    // Streaming a QByteArray writes its length first, so a reader can take the block whole and
    // parse it separately. A damaged matrix then cannot shift the fields that follow.
    out << textForm(negative.cameraCalibrationSignature);
    out << matrixForm(negative.cameraCalibration1) << matrixForm(negative.cameraCalibration2);
    out << vectorForm(negative.cameraNeutral());
    // The pair (0, 0) stands for a negative without a white point, which keeps the field in place
    // for the reader.
    out << (negative.hasCameraWhiteXY() ? xyForm(negative.cameraWhiteX(), negative.cameraWhiteY())
                                        : xyForm(0.0, 0.0));
    // Exactly one entry per colour channel; 1.0 where the negative has none.
    DngVector balance(size_t(std::max(negative.colorChannels, 0)), 1.0);
    // Three channels with a stored balance of 0.9 and 1.1 give 0.9, 1.1, 1.0; entries beyond the
    // channel count are left out.
    for (size_t i = 0; i < balance.size() && i < negative.analogBalance().size(); ++i)
        balance[i] = negative.analogBalance()[i];
    out << vectorForm(balance);
    out << negative.baselineExposure();
    m_properties.insert(kNegativeKey, bytes);
}

void DngColorRender::negative(DngNegative& negative) const
{
    const auto found = m_properties.constFind(kNegativeKey);
    // Without a stored block the caller's negative keeps its contents, unlike cameraProfile, which
    // resets its argument first.
    if (found == m_properties.constEnd())
        return;
    QDataStream in(found.value().toByteArray());
    qint32 channels = 0;
    qint32 reference = 0;
    QByteArray signature, calibration1, calibration2, neutral, white, balance;
    double baselineExposure = 0.0;
    in >> channels >> reference >> signature >> calibration1 >> calibration2 >> neutral >> white
        >> balance >> baselineExposure;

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
    // The order is colour, forward, reduction, with the first illuminant's matrix before the
    // second's; cameraProfile relies on it when it indexes its array.
    out << matrixForm(profile.colorMatrix1) << matrixForm(profile.colorMatrix2)
        << matrixForm(profile.forwardMatrix1) << matrixForm(profile.forwardMatrix2)
        << matrixForm(profile.reductionMatrix1) << matrixForm(profile.reductionMatrix2);
    // Hue/saturation maps, look table and tone curve are not part of this
    // colour model: written empty.
    out << qint32(0) << emptyMapForm() << emptyMapForm();
    out << qint32(0) << emptyMapForm();
    out << QByteArray();
    QByteArray offset;
    QDataStream offsetOut(&offset, QIODevice::WriteOnly);
    offsetOut << qint32(1) << qint32(0);
    out << offset;
    m_properties.insert(kProfileKey, bytes);
}

void DngColorRender::cameraProfile(DngCameraProfile& profile) const
{
    // Reset before the lookup, so a missing block yields a default profile and not the caller's
    // old values.
    profile = DngCameraProfile();
    const auto found = m_properties.constFind(kProfileKey);
    if (found == m_properties.constEnd())
        return;
    QDataStream in(found.value().toByteArray());
    QByteArray signature;
    qint32 illuminant1 = 0;
    qint32 illuminant2 = 0;
    QByteArray matrices[6];
    in >> signature >> illuminant1 >> illuminant2;
    // Reading ends after the six matrices. The maps, curve and offset written behind them are left
    // in the block unread.
    for (QByteArray& m : matrices)
        in >> m;
    profile.calibrationSignature = readText(signature);
    profile.calibrationIlluminant1 = illuminant1;
    profile.calibrationIlluminant2 = illuminant2;
    profile.colorMatrix1 = readMatrix(matrices[0]);
    profile.colorMatrix2 = readMatrix(matrices[1]);
    profile.forwardMatrix1 = readMatrix(matrices[2]);
    profile.forwardMatrix2 = readMatrix(matrices[3]);
    profile.reductionMatrix1 = readMatrix(matrices[4]);
    profile.reductionMatrix2 = readMatrix(matrices[5]);
}

void DngColorRender::setDoubleValue(const QString& key, double value)
{
    m_properties.insert(key, value);
}

double DngColorRender::doubleValue(const QString& key) const
{
    // A missing key reads as 0, which cannot be told from a stored 0. A value set as int is
    // converted.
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
    // Until a white point has been set, the default chromaticity is answered, so callers get a
    // usable point from a new object.
    if (found == m_properties.constEnd())
        return QPointF(kDefaultWhiteX, kDefaultWhiteY);
    QDataStream in(found.value().toByteArray());
    double x = 0.0;
    double y = 0.0;
    in >> x >> y;
    return QPointF(x, y);
}

// Writes version, property map, then a flag and the fields for each optional record. deserialize
// depends on this order.
void DngColorRender::serialize(std::vector<char>& out) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The version leads so that readers can decide about the rest before parsing it.
    stream << kVersion << m_properties;
    // The flag is written even when the record is absent; without it the reader could not tell
    // where the next part starts.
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
    // Cleared first, so empty input or another version leaves no properties of an earlier model
    // behind.
    m_properties.clear();
    if (in.empty())
        return;
    // Wraps the vector's memory without copying it; that holds because the vector outlives this
    // local array.
    const QByteArray bytes = QByteArray::fromRawData(in.data(), int(in.size()));
    QDataStream stream(bytes);
    qint32 version = 0;
    stream >> version;
    if (version != kVersion)
        return;
    // Only plain values: the bytes may come from a cache file, and QVariant's
    // own loader would hand any type in them to QtGui.
    m_properties = PlainVariantReader(stream).readMap();
    // A map that failed to load may be incomplete, so it is dropped together with both records;
    // the model ends up empty, not half old and half new.
    if (stream.status() != QDataStream::Ok) {
        m_properties.clear();
        libRawInfo.reset();
        dngSdkInfo.reset();
        return;
    }
    bool hasLibRaw = false;
    stream >> hasLibRaw;
    if (hasLibRaw) {
        // A new record is filled and then swapped in, so other holders of the previous shared
        // record keep their values.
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
    stream >> hasDngInfo;
    if (hasDngInfo) {
        auto info = std::make_shared<DNGSDKInfoProxy>();
        stream >> info->exposure >> info->shadows;
        dngSdkInfo = info;
    } else {
        dngSdkInfo.reset();
    }
}

bool DngColorRender::isSupportedVersion(const std::vector<char>& in)
{
    // Empty input counts as supported because deserialize accepts it as a model without
    // properties.
    if (in.empty())
        return true;
    const QByteArray bytes = QByteArray::fromRawData(in.data(), int(in.size()));
    QDataStream stream(bytes);
    qint32 version = 0;
    stream >> version;
    // The status test rejects input shorter than the four version bytes, where the number read
    // would mean nothing.
    return stream.status() == QDataStream::Ok && version == kVersion;
}
