/*
 * Checks both ends of a keyword drag: the JSON payload and picture put on a QDrag, the reading of
 * that payload back into a path, set type and set name, and the test of where a drop came from. No
 * drag is actually run; the payload is read straight from the drag's mime data.
 */
#include "KeywordDrag.h"
#include "KeywordTestPaths.h"

#include <QDrag>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The caller owns the returned object.
QMimeData* json(const QByteArray& text)
{
    auto* data = new QMimeData;
    data->setData(QStringLiteral("application/json"), text);
    return data;
}

} // namespace

TEST(KeywordDrag, ThePayloadNamesTheKeywordAndItsListAndReadsBack)
{
    QWidget source;
    QDrag drag(&source);
    prepareKeywordDrag(drag, QFontMetrics(source.font()), kw({ "Animals", "Birds" }), 3, QStringLiteral("Travel"));
    // Compared byte for byte, so the alphabetical key order and the lack of spaces matter too.
    EXPECT_EQ(drag.mimeData()->data(QStringLiteral("application/json")),
              QByteArray(R"({"dragType":"keyword","keyword":["Animals","Birds"],"setName":"Travel","setType":3})"));
    EXPECT_FALSE(drag.pixmap().isNull());
    // The picture names the whole path, 20 px high with 5 px beside the text.
    EXPECT_EQ(drag.pixmap().height(), 20);
    // Measured with the same font as the drag was prepared with; the 10 is 5 px on either side.
    EXPECT_EQ(drag.pixmap().width(), QFontMetrics(source.font()).boundingRect(QStringLiteral("Animals > Birds")).width() + 10);
    VirtualPath keyword;
    int setType = 0;
    QString setName;
    ASSERT_TRUE(readKeywordDrag(drag.mimeData(), keyword, setType, setName));
    EXPECT_EQ(keyword, kw({ "Animals", "Birds" }));
    EXPECT_EQ(keyword.schemeType(), VirtualPath::KeywordScheme);
    EXPECT_EQ(setType, 3);
    EXPECT_EQ(setName, QStringLiteral("Travel"));
}

TEST(KeywordDrag, AnythingElseIsRefusedAndLeavesTheOutputsAlone)
{
    // The first three lack the right drag type or the set name, the next two are no JSON object,
    // and the rest carry levels that are unusable, absent or not a list of strings.
    const QByteArray refused[] = {
        R"({"dragType":"preset","keyword":["a"],"setType":2,"setName":"All"})",
        R"({"dragType":"keyword","keyword":["a"],"setType":2})",
        R"({"keyword":["a"],"setType":2,"setName":"All"})",
        "not json",
        R"(["keyword"])",
        // Levels the encoded path cannot carry.
        R"({"dragType":"keyword","keyword":["a|b"],"setType":2,"setName":"All"})",
        R"({"dragType":"keyword","keyword":["a;b"],"setType":2,"setName":"All"})",
        R"({"dragType":"keyword","keyword":["Places",""],"setType":2,"setName":"All"})",
        R"({"dragType":"keyword","keyword":["  "],"setType":2,"setName":"All"})",
        R"({"dragType":"keyword","keyword":[],"setType":2,"setName":"All"})",
        R"({"dragType":"keyword","keyword":[7],"setType":2,"setName":"All"})",
        R"({"dragType":"keyword","keyword":"Places","setType":2,"setName":"All"})",
    };
    for (const QByteArray& text : refused) {
        SCOPED_TRACE(text.toStdString());
        std::unique_ptr<QMimeData> data(json(text));
        // The outputs start with values no payload here contains, so a partial write before the
        // refusal would show.
        VirtualPath keyword = kw({ "kept" });
        int setType = 9;
        QString setName = QStringLiteral("kept");
        EXPECT_FALSE(readKeywordDrag(data.get(), keyword, setType, setName));
        EXPECT_EQ(keyword, kw({ "kept" }));
        EXPECT_EQ(setType, 9);
    }
    // Plain text without the JSON format is refused even when it reads like a keyword.
    QMimeData plain;
    plain.setText(QStringLiteral("Places"));
    VirtualPath keyword;
    int setType = 0;
    QString setName;
    EXPECT_FALSE(readKeywordDrag(&plain, keyword, setType, setName));
}

TEST(KeywordDrag, OnlyDropsOfThisProcessAreTaken)
{
    QWidget source;
    QMimeData data;
    // Qt gives a drop from another program no source.
    QDropEvent foreign(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(KeywordDrag::isFromThisProcess(&foreign));
    // A null event is answered with false and not dereferenced.
    EXPECT_FALSE(KeywordDrag::isFromThisProcess(nullptr));
}
