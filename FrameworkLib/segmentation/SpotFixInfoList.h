#pragma once

#include "SpotFixInfo.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QTransform>

class MediaParams;

// The spot fixes of an image in the order they were added: the value of the
// image-wide parameter "SptF". Travels in a QVariant and across threads.
class SpotFixInfoList : public QList<SpotFixInfo>
{
public:
    SpotFixInfoList() = default;
    SpotFixInfoList(const QList<SpotFixInfo> &list)
        : QList<SpotFixInfo>(list)
    {
    }
    SpotFixInfoList(std::initializer_list<SpotFixInfo> entries)
        : QList<SpotFixInfo>(entries)
    {
    }

    // What changed from the list a cached render was made from (oldList) to
    // the current one: the entries to heal again (addList) and those to take
    // away (deleteList). Entries whose old boxes overlap a changed entry
    // count as changed. incrementalEdits is false when a full render is
    // cheaper; addList then holds the whole new list and deleteList is left
    // as it was.
    static void createDeltaList(const SpotFixInfoList &oldList, const SpotFixInfoList &newList,
                                SpotFixInfoList &addList, SpotFixInfoList &deleteList,
                                bool &exactMatch, bool &incrementalEdits);

    // The JSON form: one object per entry with "stroke", "source" and "blend".
    static QJsonArray toJson(const SpotFixInfoList &list);
    // Replaces the list; elements without "stroke" or "source" are skipped.
    static void fromJson(SpotFixInfoList &list, const QJsonArray &array);
    // The data-stream form, as parameter values are hashed.
    static QByteArray toByteArray(const SpotFixInfoList &list);
    // The text forms of all strokes, one after the other.
    static QString toString(const SpotFixInfoList &list);

    static void transform(SpotFixInfoList &list, const QTransform &transform, const QSize &oldSize,
                          const QSize &newSize, double scale);
    static void flipRotate(SpotFixInfoList &list, bool rotateClockwise, bool rotateCounterClockwise,
                           bool flipHorizontal, bool flipVertical, const QSize &size);
    // The same for the "SptF" list of an edit, when it holds one.
    static void flipRotateInParams(MediaParams &edit, bool rotateClockwise,
                                   bool rotateCounterClockwise, bool flipHorizontal,
                                   bool flipVertical, const QSize &size);

    // Registers "SpotFixInfoList" and "OneSpotFix" with Qt's meta types.
    static void registerMetaTypes();
    // Registers the meta types and installs the list as the edit's "SptF"
    // value type (its default, JSON form and render-hash bytes) and its
    // orientation change. Call once at start-up, before the parameter table
    // is registered and before the first edit is read.
    static void installEditServices();
};

Q_DECLARE_METATYPE(SpotFixInfoList)
