#include "FakeEditValues.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"
#include "TransformParameters.h"

#include <QPointF>
#include <QStringList>
#include <QVariantMap>

#include <cmath>

#include <gtest/gtest.h>

namespace {
const int CrTx = fourCharCode("CrTx");
const int EXva = fourCharCode("EXva");

MediaParams twoLayers()
{
    MediaParams edit;
    edit.setValue(EXva, 10);
    edit.appendLayer();
    edit.setValue(fourCharCode("CFex"), 0.25);
    return edit;
}

// A value of the key's registered type that differs from its default.
QVariant changed(int key)
{
    const QVariant base = ParameterRegistry::instance().defaultValue(key);
    const int type = base.userType();
    if (type == QMetaType::Bool)
        return !base.toBool();
    if (type == QMetaType::Int)
        return base.toInt() + 1;
    if (type == QMetaType::Double)
        return base.toDouble() + 0.5;
    if (type == QMetaType::QString)
        return base.toString() + QStringLiteral("x");
    if (type == QMetaType::QVariantMap)
        return QVariantMap{{QStringLiteral("en-us"), QStringLiteral("x")}};
    if (type == qMetaTypeId<FakeStrokeList>())
        return strokes(QStringLiteral("[[0.5,0,0]]"));
    if (type == qMetaTypeId<FakeSpotFixList>())
        return spots(QJsonArray{1});
    return QVariant();
}

TEST(MediaParamsRenderHash, StoredDefaultsHashLikeMissingValues)
{
    const MediaParams edit;
    EXPECT_EQ(edit.withDefaults().renderHash(), edit.renderHash());
    MediaParams filled;
    filled.addMissingDefaults(true);
    EXPECT_EQ(filled.renderHash(), edit.renderHash());
}

// A double is written as the stream's 64-bit float of the value, so -0 and
// 0 are two numbers.
TEST(MediaParamsRenderHash, NegativeZeroIsWrittenAsItIs)
{
    const int CFex = fourCharCode("CFex");
    MediaParams touched;
    touched.setValue(CFex, -0.0);
    ASSERT_TRUE(std::signbit(touched.value(CFex).toDouble()));
    MediaParams positive;
    positive.setValue(CFex, 0.0);
    EXPECT_EQ(positive.renderHash(), MediaParams().renderHash());
    EXPECT_NE(touched.renderHash(), positive.renderHash());
}

TEST(MediaParamsRenderHash, EveryRegisteredValueOfEveryLayerCounts)
{
    const MediaParams base = twoLayers();
    const unsigned original = base.renderHash();
    for (int key : ParameterRegistry::instance().parameterIds()) {
        if (MediaParams::isDisplayKey(key) || key == CrTx)
            continue;
        for (int layer = 0; layer < base.layerCount(); ++layer) {
            MediaParams edit = base;
            edit.setValue(layer, key, changed(key));
            EXPECT_NE(edit.renderHash(), original)
                << qPrintable(MediaParams::keyToString(key)) << " in layer " << layer;
        }
    }
}

// A value set directly with a type of its own (a script's or a plug-in's
// 64-bit or unsigned integer, a float, bytes, a list) reaches the hash: two
// such values that read apart must not find each other's render. A float
// that reads as the double of another hashes like it, -0 like 0.
TEST(MediaParamsRenderHash, ValuesOfEveryTypeCount)
{
    const int CFex = fourCharCode("CFex");
    // Equal hash tables whose entries lie in another order: one grown entry
    // by entry, one made roomy first and filled backwards.
    QVariantHash grown;
    QVariantHash roomy;
    roomy.reserve(4096);
    for (int i = 0; i < 24; ++i) {
        grown.insert(QStringLiteral("k%1").arg(i), i);
        roomy.insert(QStringLiteral("k%1").arg(23 - i), 23 - i);
    }
    ASSERT_EQ(grown, roomy);
    QVariantHash apart = grown;
    apart.insert(QStringLiteral("k0"), -1);
    QVariantMap entries;
    for (auto it = grown.cbegin(); it != grown.cend(); ++it)
        entries.insert(it.key(), it.value());
    const struct
    {
        const char* name;
        QVariant a;
        QVariant b;
        bool alike;
    } cases[] = {
        {"64-bit integers", qint64(1), qint64(2), false},
        {"64-bit integers past 32 bits", qint64(1) << 40, (qint64(1) << 40) + 1, false},
        {"a 64-bit integer and the int of its low bits", (qint64(1) << 32) + 5, 5, false},
        {"unsigned 64-bit integers", quint64(1) << 63, (quint64(1) << 63) + 1, false},
        {"unsigned integers", 3000000000u, 3000000001u, false},
        {"floats", 0.25f, 0.5f, false},
        {"a float and a double just apart", 0.1f, 0.1, false},
        {"a float and the double it reads as", 0.375f, 0.375, true},
        {"a float's -0 and 0", -0.0f, 0.0, false},
        {"bytes", QByteArray("a"), QByteArray("b"), false},
        {"string lists", QStringList{QStringLiteral("a")}, QStringList{QStringLiteral("b")}, false},
        {"points", QPointF(1, 2), QPointF(1, 3), false},
        {"characters", QChar(u'a'), QChar(u'b'), false},
        {"equal hash tables", grown, roomy, true},
        {"hash tables apart", grown, apart, false},
        {"maps holding equal hash tables", QVariantMap{{QStringLiteral("h"), grown}},
         QVariantMap{{QStringLiteral("h"), roomy}}, true},
        {"lists holding equal hash tables", QVariantList{grown}, QVariantList{roomy}, true},
        {"a hash table and the map of its entries", grown, entries, false},
    };
    for (const auto& c : cases) {
        MediaParams a = twoLayers();
        a.setValue(CFex, c.a);
        MediaParams b = twoLayers();
        b.setValue(CFex, c.b);
        if (c.alike)
            EXPECT_EQ(a.renderHash(), b.renderHash()) << c.name;
        else
            EXPECT_NE(a.renderHash(), b.renderHash()) << c.name;
    }
}

TEST(MediaParamsRenderHash, BookkeepingDoesNotCount)
{
    const MediaParams base = twoLayers();
    MediaParams edit = base;
    edit.setSetName(QStringLiteral("Other"));
    edit.setFilterName(QStringLiteral("Other"));
    edit.setValue(1, fourCharCode("pLNa"), QStringLiteral("Sky"));
    edit.setValue(1, fourCharCode("pLUU"), QStringLiteral("{c0ffee}"));
    edit.setValue(1, fourCharCode("zzzz"), 12); // stored but not registered
    EXPECT_EQ(edit.renderHash(), base.renderHash());
}

TEST(MediaParamsRenderHash, DisplayModeCounts)
{
    const MediaParams base = twoLayers();
    MediaParams edit = base;
    edit.setValues({{fourCharCode("BKpm"), fourCharCode("BKpd")}});
    EXPECT_NE(edit.renderHash(), base.renderHash());
}

TEST(MediaParamsRenderHash, NeutralTransformLayerContributesNothing)
{
    // The program's own check, as its start-up installs it.
    TransformParameters::installRenderCheck();
    MediaParams without;
    without.setValue(EXva, 10);

    // The transform is read from the text; one that does not read is the
    // default transform. (The registered default "None" stored counts as
    // not stored: see StoredDefaultsHashLikeMissingValues.)
    const QString previewOnly = QStringLiteral("{\"previewOnly\":true,\"verticalKeystone\":0.2}");
    for (const QString& text : {QString(), QStringLiteral("{}"), QStringLiteral("not json"), previewOnly}) {
        MediaParams with = without;
        with.appendLayer();
        with.setValue(CrTx, text);
        with.setCurrentLayer(0);
        EXPECT_EQ(with.renderHash(), without.renderHash()) << text.toStdString();
    }

    MediaParams real = without;
    real.appendLayer();
    real.setValue(CrTx, QStringLiteral("{\"verticalKeystone\":0.2}"));
    real.setCurrentLayer(0);
    EXPECT_NE(real.renderHash(), without.renderHash());
}

TEST(MediaParamsRenderHash, AdjustmentsOnANeutralTransformLayerStillCount)
{
    MediaParams edit;
    edit.appendLayer();
    edit.setValue(CrTx, QStringLiteral("{}"));
    const unsigned neutral = edit.renderHash();
    edit.setValue(EXva, 40);
    EXPECT_NE(edit.renderHash(), neutral);
}

TEST(MediaParamsRenderHash, LayerOrderCounts)
{
    MediaParams a;
    a.setValue(EXva, 10);
    a.appendLayer();
    a.setValue(EXva, 20);
    MediaParams b;
    b.setValue(EXva, 20);
    b.appendLayer();
    b.setValue(EXva, 10);
    EXPECT_NE(a.renderHash(), b.renderHash());
}

// The same edit hashes to the same value in every run: these values were
// computed by hashing a buffer of the whole written stream, over the
// registered table of edit parameters (a parameter added to it changes them
// all).
TEST(MediaParamsRenderHash, SameValueInEveryRun)
{
    MediaParams edited;
    edited.setValue(EXva, -15);
    edited.setValue(fourCharCode("CFex"), 1.5);
    edited.appendLayer();
    edited.setValue(fourCharCode("CFex"), -0.75);
    edited.setValues({{fourCharCode("BKpm"), fourCharCode("BKpd")}});
    const struct
    {
        const char* name;
        MediaParams edit;
        unsigned hash;
    } cases[] = {
        {"no edit", MediaParams(), 2553750446u},
        {"two layers", twoLayers(), 2238790701u},
        {"values and a display mode", edited, 1194542231u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.edit.renderHash(), c.hash) << c.name;
}

TEST(MediaParamsRenderHash, StableForCopies)
{
    const MediaParams edit = twoLayers();
    const MediaParams copy(edit);
    EXPECT_EQ(copy.renderHash(), edit.renderHash());
    EXPECT_EQ(edit.renderHash(), edit.renderHash());
}
} // namespace

// The edit's key in the render cache follows the clipping thresholds while
// it shows clipping, and only then.
TEST(MediaParamsRenderHash, ClippingThresholdsCountForAClippingDisplayOnly)
{
    MediaParams plain = twoLayers();
    MediaParams clipping = twoLayers();
    clipping.setValues({{fourCharCode("BKpm"), fourCharCode("PVbo")}});
    const unsigned plainBefore = plain.renderHash();
    const unsigned clippingBefore = clipping.renderHash();
    DisplayParams().writeClipThresholdsInPlace(40.0f / 255.0f, 254.5f / 255.0f);
    EXPECT_EQ(plain.renderHash(), plainBefore);
    EXPECT_NE(clipping.renderHash(), clippingBefore);
    DisplayParams().writeClipThresholdsInPlace(0.5f / 255.0f, 254.5f / 255.0f);
    EXPECT_EQ(clipping.renderHash(), clippingBefore);
}
