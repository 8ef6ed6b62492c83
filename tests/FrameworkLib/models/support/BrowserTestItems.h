#pragma once

#include "AbstractMediaItemHandler.h"
#include "ImageMediaItem.h"
#include "MediaFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QVector>

// Filled image items for the browser model tests: "/a/b.jpg" is the file
// b.jpg in the folder /a/.
inline std::shared_ptr<ImageMediaItem> browserItem(const QString& path, int stars = 0,
                                                   const QString& label = QString(), int flag = 0)
{
    const int slash = path.lastIndexOf('/');
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(40, 30));
    item->setMediaFile(MediaFile(FilePathString(path.left(slash + 1), path.mid(slash + 1))));
    item->setStarRating(stars);
    item->setColorLabel(label);
    item->setPickFlag(flag);
    item->setFilled(true);
    return item;
}

inline void deliverQueuedEvents(int ms = 30)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Another handler of the item notices: records what it hears.
class RecordingItemHandler : public MediaItemHandler<9>
{
public:
    struct Changing
    {
        MediaItemPtr item;
        int property;
        QVariant value;
    };
    ~RecordingItemHandler() override { stopHandling(); }

    QVector<Changing> changing;
    QVector<MediaList> updated;

protected:
    void mediaItemPropertyChanged(int, const MediaItemPtr& item, int property, const QVariant& value) override
    {
        changing.append({ item, property, value });
    }
    void mediaItemsUpdated(int, const MediaList& items) override { updated.append(items); }
};
