#pragma once

#include "AbstractMediaItemHandler.h"
#include "MediaList.h"
#include "UniPath.h"

#include <QHash>
#include <QObject>
#include <QUuid>

// The clipboard of the folder and collection tree: cut and copy put items on
// it with the place they came from; paste adds them to a collection or
// keyword and, after a cut from one, takes them out of it. Items that leave
// the catalog leave the clipboard too. Main thread.
class MediaItemsClipboardModel : public QObject, public MediaItemHandler<7>
{
    Q_OBJECT

public:
    explicit MediaItemsClipboardModel(QObject* parent = nullptr);
    ~MediaItemsClipboardModel() override;

    bool isEmpty() const { return items_.isEmpty(); }
    int count() const { return items_.size(); }
    UniPath source() const { return source_; }
    bool isCut() const { return isCut_; }
    void clear();

public slots:
    bool cut(const UniPath& from, const MediaList& mis);
    bool copy(const UniPath& from, const MediaList& mis);
    bool paste(const UniPath& into);

protected:
    void mediaItemsBatch(int origin, const MediaList& items, int batchKind) override;

private:
    bool take(const UniPath& from, const MediaList& mis, bool cut);

    QHash<QUuid, MediaItemPtr> items_;
    UniPath source_;
    bool isCut_ = false;
};
