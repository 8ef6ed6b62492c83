/*
 * Helpers for the browser model tests: a factory for filled image items, a loop that lets queued
 * events run, and a handler that logs item notices. The handler's protected overrides append to
 * public vectors in the order of the calls, and a test reads them afterwards. The origin of a
 * notice is dropped, so the log can't tell who sent it.
 */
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
    // The folder keeps its trailing slash: for "/a/b.jpg" the last slash is at 2, so left(3) gives
    // "/a/" and mid(3) gives "b.jpg". Without a slash the index is -1, the folder is empty and the
    // whole path becomes the name.
    const int slash = path.lastIndexOf('/');
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(40, 30));
    item->setMediaFile(MediaFile(FilePathString(path.left(slash + 1), path.mid(slash + 1))));
    item->setStarRating(stars);
    item->setColorLabel(label);
    item->setPickFlag(flag);
    item->setFilled(true);
    return item;
}

// Keeps processing events until ms milliseconds have passed, even if the queue empties sooner, so
// events posted meanwhile are handled too. With ms at 0 nothing is processed.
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
    // A before-change notice of several items: the property, or the
    // parameter key (0 for whole edits), and the values.
    struct Batch
    {
        // Set from string literals in the overrides below, so the pointer stays valid in copies of
        // the batch.
        const char* notice;
        MediaList items;
        int key;
        QVector<QVariant> values;
    };
    // Stops here, while the vectors that the overrides append to still exist; a base destructor
    // would run after they are gone.
    ~RecordingItemHandler() override { stopHandling(); }

    QVector<Changing> changing;
    QVector<Batch> batches;
    QVector<MediaList> updated;
    QVector<MediaList> paramsUpdated;

    bool heardNothing() const
    {
        return changing.isEmpty() && batches.isEmpty() && updated.isEmpty() && paramsUpdated.isEmpty();
    }
    // The batches of one notice about one property or key.
    QVector<Batch> batchesOf(const char* notice, int key) const
    {
        QVector<Batch> found;
        for (const Batch& batch : batches)
            if (qstrcmp(batch.notice, notice) == 0 && batch.key == key)
                found << batch;
        return found;
    }

protected:
    void mediaItemPropertyChanged(int, const MediaItemPtr& item, int property, const QVariant& value) override
    {
        changing.append({ item, property, value });
    }
    void mediaItemsUpdated(int, const MediaList& items) override { updated.append(items); }
    void mediaItemsRenderParamsUpdated(int, const MediaList& items) override { paramsUpdated.append(items); }
    void mediaItemsPropertyChanged(int, const MediaList& items, int property, const QVariant& value) override
    {
        batches.append({ "property", items, property, { value } });
    }
    void mediaItemsPropertyValuesChanged(int, const MediaList& items, int property,
                                         const QVector<QVariant>& values) override
    {
        batches.append({ "propertyValues", items, property, values });
    }
    void mediaItemsRenderParamsChanged(int, const MediaList& items, const MediaParams& params) override
    {
        batches.append({ "params", items, 0, { QVariant::fromValue(params) } });
    }
    void mediaItemsRenderParamChanged(int, const MediaList& items, int key, const QVariant& value) override
    {
        batches.append({ "param", items, key, { value } });
    }
    void mediaItemsRenderParamValuesChanged(int, const MediaList& items, const QVector<int>& keys,
                                            const QVector<QVariant>& values) override
    {
        // Only the first key is kept, or 0 when there are none, while all the values are stored:
        // keys {5, 7} are found under 5 alone.
        batches.append({ "paramValues", items, keys.value(0), values });
    }
    void mediaItemsEditValueChanged(int, const MediaList& items, int number, const QVariant& value) override
    {
        batches.append({ "attribute", items, number, { value } });
    }
};
