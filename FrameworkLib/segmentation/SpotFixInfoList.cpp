/*
 * Compares, stores and turns whole lists of spot fixes, and connects the list type to the edit
 * parameters. createDeltaList works out by position which entries an incremental render must take
 * away and heal again. The JSON and byte forms write stroke, first source and blend, so ids and
 * carried strings are not part of either. installEditServices registers the meta types, then hands
 * these conversions to MediaParamsServices as a codec and flipRotateInParams to
 * OrientationTransforms; from then on they are reached through those two.
 */
#include "SpotFixInfoList.h"

#include "EditParameterKeys.h"
#include "MediaParams.h"
#include "MediaParamsServices.h"
#include "OrientationTransforms.h"
#include "QtConversions.h"

#include <QDataStream>
#include <QJsonObject>
#include <QJsonValue>
#include <QVector>

#include <algorithm>

namespace {
// Boxes of the delta list are measured on a fixed reference image.
const IntRect kReferenceImage(0, 0, 10000, 10000);

// At this share of changed entries a full render replaces the incremental one.
const float kIncrementalLimit = 0.8f;

// The source written for an entry; (0,0) for one that has none yet.
QPointF writtenSource(const SpotFixInfo &entry)
{
    return entry.hasSource() ? entry.sources().first() : QPointF(0, 0);
}

bool holdsList(const QVariant &value)
{
    return value.userType() == qMetaTypeId<SpotFixInfoList>();
}
} // namespace

// Entries are matched by index, not by id, so inserting one at the front shifts the rest and
// normally marks them all as changed. addList and deleteList must be separate from the input
// lists, as they are cleared before the inputs are read for the last time.
void SpotFixInfoList::createDeltaList(const SpotFixInfoList &oldList,
                                      const SpotFixInfoList &newList, SpotFixInfoList &addList,
                                      SpotFixInfoList &deleteList, bool &exactMatch,
                                      bool &incrementalEdits)
{
    const int oldCount = oldList.size();
    const int newCount = newList.size();
    QVector<int> changed;
    // Mirrors changed as flags, so that the overlap search can skip marked entries and no index
    // enters changed twice.
    QVector<bool> isChanged(oldCount, false);
    const auto markChanged = [&](int index) {
        changed.append(index);
        isChanged[index] = true;
    };
    for (int i = 0; i < std::min(oldCount, newCount); ++i) {
        if (oldList.at(i) != newList.at(i))
            markChanged(i);
    }
    // Old entries past the end of the new list were removed; they count as changed too.
    for (int i = newCount; i < oldCount; ++i)
        markChanged(i);

    if (changed.isEmpty()) {
        // With no old entry changed, the lists can still differ by entries appended to the new
        // one.
        exactMatch = oldCount == newCount;
    } else {
        // Only old boxes matter here, since they show where the cached render was healed.
        QVector<IntRect> boxes;
        boxes.reserve(oldCount);
        for (const SpotFixInfo &entry : oldList)
            boxes.append(entry.stroke().boundingIntRect(kReferenceImage));
        // Healing an entry again disturbs every entry that overlaps it, so
        // those have to be redone too, until nothing more overlaps.
        bool grew = true;
        // Each round marks one more entry and starts again, so there are at most oldCount rounds
        // plus a last one that finds nothing. If A changed, A overlaps B and B overlaps C, then B
        // is marked first and C in the next round, even though A and C do not touch.
        while (grew) {
            grew = false;
            for (int k = 0; k < changed.size() && !grew; ++k) {
                const IntRect &box = boxes.at(changed.at(k));
                for (int j = 0; j < oldCount; ++j) {
                    if (!isChanged.at(j) && boxes.at(j).Overlaps(box)) {
                        markChanged(j);
                        grew = true;
                        break;
                    }
                }
            }
        }
        exactMatch = false;
    }

    incrementalEdits = true;
    // With 10 old entries, 7 changed ones stay incremental and 8 give a full render. An empty old
    // list also takes the full path, which avoids dividing by zero; two empty lists therefore
    // report an exact match with incrementalEdits false.
    if (oldCount > 0 && float(changed.size()) / float(oldCount) < kIncrementalLimit) {
        // The overlap search appends indices out of order; sorting brings back the list order in
        // which the entries go into both results.
        std::sort(changed.begin(), changed.end());
        addList.clear();
        deleteList.clear();
        for (int c : qAsConst(changed)) {
            // A changed entry is deleted in its old form and added in its new one; a removed entry
            // is only deleted. If entry 3 of 10 was edited, entry 9 removed and nothing overlaps,
            // deleteList gets old 3 and 9 and addList gets new 3.
            deleteList.append(oldList.at(c));
            if (c < newCount)
                addList.append(newList.at(c));
        }
        for (int i = oldCount; i < newCount; ++i)
            addList.append(newList.at(i));
    } else {
        addList = newList;
        incrementalEdits = false;
    }
}

QJsonArray SpotFixInfoList::toJson(const SpotFixInfoList &list)
{
    QJsonArray array;
    for (const SpotFixInfo &entry : list) {
        QJsonObject object;
        object.insert(QStringLiteral("stroke"), entry.stroke().toString());
        // An entry without a source does not stay that way through JSON, because fromJson gives
        // each entry it reads a source.
        object.insert(QStringLiteral("source"), pointToText(writtenSource(entry)));
        object.insert(QStringLiteral("blend"), entry.blend());
        array.append(object);
    }
    return array;
}

void SpotFixInfoList::fromJson(SpotFixInfoList &list, const QJsonArray &array)
{
    list.clear();
    const QString strokeKey = QStringLiteral("stroke");
    const QString sourceKey = QStringLiteral("source");
    const QString blendKey = QStringLiteral("blend");
    for (const QJsonValue &element : array) {
        const QJsonObject object = element.toObject();
        // An element that is no object becomes an empty object and is skipped here as well.
        if (!object.contains(strokeKey) || !object.contains(sourceKey))
            continue;
        SpotFixInfo entry;
        BrushStroke stroke;
        stroke.fromJson(object.value(strokeKey));
        entry.setBrushStroke(stroke);
        // The saved value is already the corner of the source box, so it is stored directly;
        // setStroke would take it for a source point and shift it.
        entry.setSources({pointFromText(object.value(sourceKey).toString())});
        if (object.contains(blendKey))
            entry.setBlend(object.value(blendKey).toInt(0));
        // Without a "blend" key the entry keeps the default Heal; a blend that is no number is
        // stored as 0.
        list.append(entry);
    }
}

QByteArray SpotFixInfoList::toByteArray(const SpotFixInfoList &list)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Field order and the fixed 32-bit blend are part of the hashed form: changing either changes
    // the bytes of a list that has entries.
    for (const SpotFixInfo &entry : list)
        stream << entry.stroke().toLocal8Bit() << writtenSource(entry) << qint32(entry.blend());
    return bytes;
}

QString SpotFixInfoList::toString(const SpotFixInfoList &list)
{
    QString text;
    for (const SpotFixInfo &entry : list)
        text += entry.stroke().toString();
    return text;
}

void SpotFixInfoList::transform(SpotFixInfoList &list, const QTransform &transform,
                                const QSize &oldSize, const QSize &newSize, double scale)
{
    for (SpotFixInfo &entry : list)
        entry.transform(transform, oldSize, newSize, scale);
}

void SpotFixInfoList::flipRotate(SpotFixInfoList &list, bool rotateClockwise,
                                 bool rotateCounterClockwise, bool flipHorizontal,
                                 bool flipVertical, const QSize &size)
{
    for (SpotFixInfo &entry : list)
        entry.flipRotate(rotateClockwise, rotateCounterClockwise, flipHorizontal, flipVertical, size);
}

void SpotFixInfoList::flipRotateInParams(MediaParams &edit, bool rotateClockwise,
                                         bool rotateCounterClockwise, bool flipHorizontal,
                                         bool flipVertical, const QSize &size)
{
    // Keeps an edit without spot fixes from having a list written into it.
    const bool held = edit.global().values.contains(EditKey::SpotHeal)
        || edit.currentLayer().values.contains(EditKey::SpotHeal);
    if (!held)
        return;
    const QVariant value = edit.value(EditKey::SpotHeal);
    // A value of another type would come back as an empty list: leave it.
    if (!holdsList(value))
        return;
    // This is a copy, so the turned list has to be written back with setValue.
    SpotFixInfoList list = value.value<SpotFixInfoList>();
    flipRotate(list, rotateClockwise, rotateCounterClockwise, flipHorizontal, flipVertical, size);
    edit.setValue(EditKey::SpotHeal, QVariant::fromValue(list));
}

void SpotFixInfoList::registerMetaTypes()
{
    qRegisterMetaType<OneSpotFix>("OneSpotFix");
    // Signatures written with the class name still find it.
    qRegisterMetaType<SpotFixInfo>("SpotFixInfo");
    qRegisterMetaType<SpotFixInfoList>("SpotFixInfoList");
    // Lets QVariants holding these types compare through operator==, which ignores the spots' ids.
    QMetaType::registerEqualsComparator<SpotFixInfo>();
    QMetaType::registerEqualsComparator<SpotFixInfoList>();
}

void SpotFixInfoList::installEditServices()
{
    registerMetaTypes();

    MediaParamsServices::ValueCodec codec;
    // qMetaTypeId gives the same id that holdsList tests for.
    codec.type = qMetaTypeId<SpotFixInfoList>();
    codec.defaultValue = QVariant::fromValue(SpotFixInfoList());
    codec.toJson = [](const QVariant &value, bool) {
        return QJsonValue(toJson(value.value<SpotFixInfoList>()));
    };
    codec.fromJson = [](const QJsonValue &json, QVariant *value) {
        // Returning false leaves *value untouched; an empty array is valid and gives an empty
        // list.
        if (!json.isArray())
            return false;
        SpotFixInfoList list;
        fromJson(list, json.toArray());
        *value = QVariant::fromValue(list);
        return true;
    };
    codec.toBytes = [](const QVariant &value) {
        return toByteArray(value.value<SpotFixInfoList>());
    };
    MediaParamsServices::setSpotFixListCodec(codec);

    OrientationTransforms::instance().spotFixes = &SpotFixInfoList::flipRotateInParams;
}
