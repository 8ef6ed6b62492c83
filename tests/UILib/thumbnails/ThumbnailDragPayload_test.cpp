// What a thumbnail drag carries: the tag, the items' ids and the files, read
// back only from a source in this process, and damaged id lists read empty.
#include "ThumbnailDragPayload.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QMimeData>
#include <QObject>

namespace {

ThumbnailDragPayload sample()
{
    ThumbnailDragPayload payload;
    payload.tag = QStringLiteral("selectedImages");
    payload.ids = {QUuid::createUuid(), QUuid::createUuid()};
    payload.urls = {QUrl::fromLocalFile("/photos/IMG_1.JPG"), QUrl::fromLocalFile("/photos/img_1.jpg")};
    return payload;
}

TEST(ThumbnailDragPayload, ItemsTravelAsIdsBesideTheirFiles)
{
    const ThumbnailDragPayload sent = sample();
    QMimeData mime;
    sent.writeTo(mime);
    EXPECT_EQ(mime.data("x-lumivane/type"), QByteArray("selectedImages"));
    EXPECT_EQ(mime.urls(), sent.urls);
    // Sixteen bytes an id after the count: no address of anything.
    EXPECT_EQ(mime.data(ThumbnailDragPayload::IdsFormat).size(), 4 + 2 * 16);
    QObject ownView;
    const ThumbnailDragPayload read = ThumbnailDragPayload::readFrom(mime, &ownView);
    EXPECT_EQ(read.tag, sent.tag);
    EXPECT_EQ(read.ids, sent.ids);
    EXPECT_EQ(read.urls, sent.urls);
}

TEST(ThumbnailDragPayload, AForeignDropOnlyBringsItsFiles)
{
    QMimeData mime;
    sample().writeTo(mime);
    const ThumbnailDragPayload read = ThumbnailDragPayload::readFrom(mime, nullptr);
    EXPECT_TRUE(read.tag.isEmpty());
    EXPECT_TRUE(read.ids.isEmpty());
    EXPECT_EQ(read.urls.size(), 2);

    // An unknown tag from inside is no thumbnail drag either.
    QMimeData other;
    other.setData("x-lumivane/type", "selectedFolders");
    QObject ownView;
    EXPECT_TRUE(ThumbnailDragPayload::readFrom(other, &ownView).tag.isEmpty());
}

TEST(ThumbnailDragPayload, DamagedOrOversizedIdListsReadEmpty)
{
    const QList<QUuid> two{QUuid::createUuid(), QUuid::createUuid()};
    const QByteArray good = ThumbnailDragPayload::encodeIds(two);
    ASSERT_EQ(ThumbnailDragPayload::decodeIds(good), two);
    auto withCount = [](qint32 count, int idBytes) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << count;
        bytes.append(QByteArray(idBytes, '\x07'));
        return bytes;
    };
    const QByteArray cases[] = {
        good.left(good.size() - 1),                               // cut short
        good + QByteArray("x"),                                   // trailing bytes
        withCount(-1, 0),                                         // negative count
        withCount(ThumbnailDragPayload::MaxIds + 1, 16),          // beyond the cap
        withCount(3, 32),                                         // more ids than bytes
        QByteArray("\x00\x00", 2),                                // no count at all
    };
    for (const QByteArray& bytes : cases)
        EXPECT_TRUE(ThumbnailDragPayload::decodeIds(bytes).isEmpty()) << bytes.toHex().left(40).toStdString();
    EXPECT_TRUE(ThumbnailDragPayload::decodeIds(withCount(0, 0)).isEmpty());
}

}  // namespace
