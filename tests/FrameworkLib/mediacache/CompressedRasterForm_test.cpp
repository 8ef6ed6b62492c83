#include "CompressedRasterForm.h"

#include "SealedRasterForm.h"

#include <QDataStream>
#include <QMap>
#include <QRect>
#include <QVariant>

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

namespace {

// A form written field by field, so that each field can hold what a damaged
// or hostile file might: the reader must refuse it before trusting any size.
struct FormFields
{
    qint32 width = 1;
    qint32 height = 1;
    QByteArray privateMap;
    qint32 codec = 1;  // every channel deflated
    qint32 curve = 0;
    quint32 range = 255;
    qint32 stripRows = 256;
    qint32 stripCount = 1;
    std::vector<QList<QByteArray>> strips = {{QByteArray(), QByteArray()}};
};

QByteArray formBytes(const FormFields& f)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_5_15);
    s.writeRawData("LVRF\r\n\x1a\n", 8);
    s << quint32(1) << quint64(0) << QString::fromLatin1(CompressedRasterForm::kUniqueCameraModel);
    s << qint32(1) << f.height << f.width << qint32(0) << qint32(0) << f.width << f.height;
    s << f.privateMap;
    s << f.codec << f.curve << f.range << f.stripRows << f.stripCount;
    for (const QList<QByteArray>& strip : f.strips) {
        s << qint32(strip.size());
        for (const QByteArray& component : strip)
            s << component;
    }
    s << quint32(0);
    return sealRasterForm(out);
}

QByteArray variantBytes(const QVariant& value)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_5_15);
    s << value;
    return out;
}

// A private map from keys and the stream bytes of their values.
QByteArray privateMap(const std::vector<std::pair<QString, QByteArray>>& entries)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_5_15);
    s << quint32(entries.size());
    for (const auto& entry : entries) {
        s << entry.first;
        s.writeRawData(entry.second.constData(), entry.second.size());
    }
    return out;
}

// The fields of a plain 8-bit RGB raster of the given size, with extra entries.
std::vector<std::pair<QString, QByteArray>> plainEntries(QRect area, int colorChannels = 3, bool alpha = false,
                                                         int bytesPerSample = 1)
{
    return {{QStringLiteral("area"), variantBytes(area)},
            {QStringLiteral("bpc"), variantBytes(bytesPerSample)},
            {QStringLiteral("mcv"), variantBytes(255)},
            {QStringLiteral("cspc"), variantBytes(1000)},
            {QStringLiteral("cmod"), variantBytes(int(colorChannels == 1 ? ColorModelGray : ColorModelRGB))},
            {QStringLiteral("cch"), variantBytes(colorChannels)},
            {QStringLiteral("alpha"), variantBytes(alpha)}};
}

// A value of a QtGui type: its type id and bytes its loader would read.
QByteArray guiValue(quint32 typeId)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << typeId << qint8(0) << quint32(0xffffffffu) << quint32(0x7fffffff) << double(1e300);
    return out;
}

}  // namespace

TEST(CompressedRasterFormTest, HostileFormsAreRefusedBeforeAnythingIsAllocated)
{
    const QRect onePixel(0, 0, 1, 1);
    FormFields pen;
    {
        auto entries = plainEntries(onePixel);
        entries.push_back({QStringLiteral("name"), guiValue(QMetaType::QPen)});
        pen.privateMap = privateMap(entries);
    }
    FormFields image;
    {
        auto entries = plainEntries(onePixel);
        entries.push_back({QStringLiteral("icc"), guiValue(QMetaType::QImage)});
        image.privateMap = privateMap(entries);
    }
    FormFields listOfPens;
    {
        QByteArray list;
        QDataStream s(&list, QIODevice::WriteOnly);
        s << quint32(QMetaType::QVariantList) << qint8(0) << quint32(1);
        list += guiValue(QMetaType::QPen);
        auto entries = plainEntries(onePixel);
        entries.push_back({QStringLiteral("name"), list});
        listOfPens.privateMap = privateMap(entries);
    }
    // Corners whose width does not fit an int.
    FormFields wideArea;
    wideArea.privateMap = privateMap(plainEntries(QRect(QPoint(0, 0), QPoint(INT_MAX, 0))));
    // A one-pixel area whose right edge is past the int range.
    FormFields edgeOverflow;
    edgeOverflow.privateMap = privateMap(plainEntries(QRect(QPoint(INT_MAX, 0), QPoint(INT_MAX, 0))));
    // Colour channels plus alpha past the int range.
    FormFields channelOverflow;
    channelOverflow.privateMap = privateMap(plainEntries(onePixel, INT_MAX, true));
    // 300000 x 300000 float pixels of 16 channels (5.76 TB) in two empty strips.
    FormFields terabytes;
    terabytes.width = terabytes.height = 300000;
    terabytes.stripRows = 300000;
    terabytes.privateMap = privateMap(plainEntries(QRect(0, 0, 300000, 300000), 15, true, 4));
    // A million rows of a thousand pixels claimed by a few deflated bytes.
    FormFields inflated = terabytes;
    inflated.width = 1000;
    inflated.height = 1000000 / 4;
    inflated.stripRows = inflated.height;
    inflated.privateMap = privateMap(plainEntries(QRect(0, 0, inflated.width, inflated.height), 3, false, 1));
    inflated.strips = {{QByteArray(40, 'x'), QByteArray()}};

    const struct
    {
        const char* name;
        FormFields fields;
        const char* error;
    } cases[] = {
        {"pen", pen, "private data damaged or of a type the form never writes"},
        {"image", image, "private data damaged or of a type the form never writes"},
        {"list of pens", listOfPens, "private data damaged or of a type the form never writes"},
        {"area wider than an int", wideArea, "private area does not match the image size"},
        {"area edge past the int range", edgeOverflow, "private area does not match the image size"},
        {"channel count past the int range", channelOverflow, "unsupported channel layout"},
        {"terabytes in two empty strips", terabytes, "strip of the wrong size"},
        {"rows beyond what deflate can hold", inflated, "strip of the wrong size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(CompressedRasterForm::decode(formBytes(c.fields), &error));
        EXPECT_EQ(error.toStdString(), c.error);
    }
}

TEST(CompressedRasterFormTest, FieldsWrittenByHandDecodeLikeTheWritersOwn)
{
    // The builder above writes what the writer writes: one grey pixel, raw.
    FormFields grey;
    grey.privateMap = privateMap(plainEntries(QRect(0, 0, 1, 1), 1, false, 2));
    grey.codec = 1;
    // Two-byte samples: the high byte plane is deflated, the low one kept.
    QByteArray high(1, '\x12');
    QByteArray deflated;
    {
        uLongf size = compressBound(1);
        deflated.resize(int(size));
        ASSERT_EQ(compress(reinterpret_cast<Bytef*>(deflated.data()), &size,
                           reinterpret_cast<const Bytef*>(high.constData()), 1), Z_OK);
        deflated.resize(int(size));
    }
    grey.strips = {{deflated, QByteArray(1, '\x34')}};
    QString error;
    BFImageBufferPtr image = CompressedRasterForm::decode(formBytes(grey), &error);
    ASSERT_TRUE(image) << error.toStdString();
    EXPECT_EQ(*TypedSample<uint16_t>(*image, 0, 0, 0), 0x1234);
}
