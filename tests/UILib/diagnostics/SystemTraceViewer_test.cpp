// The system trace: the store from several threads, the viewer's drawing,
// and "*.st" files saved, loaded and refused.
#include <gtest/gtest.h>

#include "SystemTrace.h"
#include "SystemTraceViewer.h"
#include "UiTestApplication.h"

#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// An event in the shape the viewer reads. Equal times make an instant, drawn as a line; different
// ones make a span, drawn as a box.
QJsonObject event(const char* name, qint64 begins, qint64 end)
{
    return {{"type", "test"}, {"name", name}, {"begins", double(begins)}, {"end", double(end)}};
}

// A literal's bytes, NULs inside included.
template <int N>
QByteArray bytes(const char (&text)[N])
{
    // N counts the NUL that the language puts at the end of a literal, and N - 1 drops just that
    // one. "[]\0" has N = 4 and gives 3 bytes, so the NUL written in the text stays; a plain const
    // char* conversion would stop before it.
    return QByteArray(text, N - 1);
}

QList<QGraphicsItem*> figures(QGraphicsScene* scene)
{
    // Bottom-most item first. Items of equal depth are stacked in the order they were added, so
    // the tests can index the list by an event's place in the file.
    QList<QGraphicsItem*> items = scene->items(Qt::AscendingOrder);
    return items;
}

class SystemTraceViewerTest : public ::testing::Test
{
protected:
    // instance() hands each test the same viewer, so record, scene and window state carry over
    // from one test to the next. A test has to load or reload before it checks what is shown.
    SystemTraceViewerTest() { viewer = SystemTraceViewer::instance(); }
    static bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        // A short write counts as a failure too, so a test does not go on with half a file.
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    SystemTraceViewer* viewer;
    QTemporaryDir dir;
};

TEST_F(SystemTraceViewerTest, InstantsAreLinesSpansAreBoxesAndTheSceneReachesASecondPastTheEnd)
{
    ASSERT_TRUE(viewer->window()->isVisible());
    const QString path = dir.filePath("trace.st");
    ASSERT_TRUE(writeFile(path, QJsonDocument(QJsonArray{event("instant", 500, 500), event("span", 100, 400),
                                                          event("late", 2500, 2500)})
                                    .toJson()));
    viewer->load(path);
    const QList<QGraphicsItem*> items = figures(viewer->scene());
    ASSERT_EQ(items.size(), 3);
    auto* line = qgraphicsitem_cast<QGraphicsLineItem*>(items[0]);
    ASSERT_NE(line, nullptr);
    // The instant's time is in the item's position, while the span's is in its rectangle: left
    // edge 100, width 400 - 100 = 300.
    EXPECT_EQ(line->pos(), QPointF(500, 0));
    EXPECT_EQ(line->toolTip(), "instant");
    auto* box = qgraphicsitem_cast<QGraphicsRectItem*>(items[1]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->rect(), QRectF(100, 0, 300, 1));
    // The latest end is 2500, and one second more gives the width: 2500 + 1000 = 3500.
    EXPECT_EQ(viewer->scene()->sceneRect(), QRectF(0, 0, 3500, 30));
    // Despite the key's name, the value is the full path of the file, not its folder.
    EXPECT_EQ(QSettings().value("SystemTraceViewer/lastDir").toString(), path);
}

TEST_F(SystemTraceViewerTest, SavedTracesLoadBackAndBadFilesChangeNothing)
{
    const QJsonArray record{event("a", 1, 2), event("b", 3, 3)};
    const QString first = dir.filePath("first.st");
    ASSERT_TRUE(writeFile(first, QJsonDocument(record).toJson()));
    viewer->load(first);
    const QString saved = dir.filePath("saved.st");
    viewer->save(saved);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Keys in alphabetical order, indented.
    EXPECT_TRUE(text.contains("\"begins\": 1,\n        \"end\": 2,\n        \"name\": \"a\",\n        \"type\": \"test\""))
        << text.constData();
    viewer->load(saved);
    EXPECT_EQ(viewer->record(), record);

    const QString broken = dir.filePath("broken.st");
    // The text breaks off inside the first object, so it does not parse. The record stays as it
    // was, but the path is remembered all the same.
    ASSERT_TRUE(writeFile(broken, "[{\"begins\": 1"));
    viewer->load(broken);
    EXPECT_EQ(viewer->record(), record);
    EXPECT_EQ(QSettings().value("SystemTraceViewer/lastDir").toString(), broken);
    viewer->load(dir.filePath("missing.st"));
    EXPECT_EQ(viewer->record(), record);

    const QString object = dir.filePath("object.st");
    // This is valid JSON, but an object where an array is expected. Unlike the broken file, it
    // replaces the record with an empty one and clears the scene.
    ASSERT_TRUE(writeFile(object, "{\"begins\": 1}"));
    viewer->load(object);
    EXPECT_TRUE(viewer->record().isEmpty());
    EXPECT_TRUE(viewer->scene()->items().isEmpty());
    // With no events the furthest time is 0, which leaves only the extra second: 0 + 1000.
    EXPECT_EQ(viewer->scene()->sceneRect(), QRectF(0, 0, 1000, 30));
}

TEST_F(SystemTraceViewerTest, RefreshCopiesTheGrowingStoreAndClosingKeepsTheDrawing)
{
    // The store is shared by the whole process and may hold events of other code already, so the
    // test compares with a first count instead of a fixed number.
    SystemTrace::add("test", "one", 10, 10);
    viewer->onReload();
    const int first = viewer->record().size();
    SystemTrace::add("test", "two", 20, 30);
    viewer->onReload();
    EXPECT_EQ(viewer->record().size(), first + 1);
    viewer->window()->close();
    EXPECT_TRUE(viewer->windowClosed());
    // Opening the window again after a close shows the same record, with one figure for each event
    // in it.
    viewer->show();
    EXPECT_EQ(viewer->record().size(), first + 1);
    EXPECT_EQ(viewer->scene()->items().size(), first + 1);
}

// Times of the wrong type or out of range read as 0, names of the wrong
// type as empty; a file too long for a trace is not read.
TEST_F(SystemTraceViewerTest, HostileValuesReadAsZeroAndHugeFilesAreRefused)
{
    const QString path = dir.filePath("hostile.st");
    ASSERT_TRUE(writeFile(path, R"([{"begins": "x", "end": 1e300, "name": 5}, {"begins": 2.5, "end": -7}])"));
    viewer->load(path);
    const QList<QGraphicsItem*> items = figures(viewer->scene());
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->pos(), QPointF(0, 0));
    EXPECT_TRUE(items[0]->toolTip().isEmpty());
    // A width of 1000 means that the furthest end was taken as 0: neither 1e300 nor -7 moved the
    // edge.
    EXPECT_EQ(viewer->scene()->sceneRect(), QRectF(0, 0, 1000, 30));
    QJsonArray record;
    EXPECT_FALSE(SystemTraceViewer::parseRecord(QByteArray(17 * 1024 * 1024, ' '), &record));
}

// JSON (RFC 8259) allows control characters only escaped, and outside
// strings only tab, line feed and carriage return as whitespace; what is
// read saves and loads back unchanged.
TEST_F(SystemTraceViewerTest, RawControlCharactersAreRefusedEscapedOnesRoundTrip)
{
    const struct
    {
        // The text is a QByteArray with its own length, because a NUL inside would end a C string
        // early. In the second case the literal is split after \x14, since a hex escape takes in
        // every hex digit that follows and would swallow the "e" of "end".
        QByteArray text;
        bool read;
    } cases[] = {
        {bytes("[{\"\0e\": 1, \"\0\0b\": 2}]"), false},
        {bytes("[{\"ty\x14" "end\": 12}]"), false},
        {bytes("[{\"name\": \"a\x1f\"}]"), false},
        {bytes("[]\0"), false},
        {bytes(R"([{"\u0000e": 1, "\u0000\u0000b": 2}])"), true},
        {bytes(R"([{"name": "a\u001f\t"}])"), true},
        {bytes("[\t{\"end\": 1},\r\n {\"end\": 2}\n]"), true},
    };
    const QString path = dir.filePath("control.st");
    for (const auto& c : cases) {
        QJsonArray record;
        // A failing case is printed in hex, as control characters would not show in the log.
        EXPECT_EQ(SystemTraceViewer::parseRecord(c.text, &record), c.read) << c.text.toHex().constData();
        if (!c.read)
            continue;
        ASSERT_TRUE(writeFile(path, c.text));
        viewer->load(path);
        // load() has to agree with parseRecord() on the same bytes before the round trip through
        // save() means anything.
        EXPECT_EQ(viewer->record(), record);
        viewer->save(path);
        viewer->load(path);
        EXPECT_EQ(viewer->record(), record) << c.text.constData();
    }
}

} // namespace
