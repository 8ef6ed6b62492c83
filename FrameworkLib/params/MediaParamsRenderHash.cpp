// The render hash of an edit: every registered parameter of every rendered
// layer, written in a fixed order, then the display parameters' bytes.
#include "MediaParams.h"

#include "EditParameterKeys.h"
#include "LogToConsole.h"
#include "MediaParamsServices.h"
#include "ParameterRegistry.h"
#include "StreamedByteHash.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaType>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <algorithm>

namespace {
// The global keys in ascending order: a set's order changes from one run to
// the next, and the hash should not.
const QVector<int> &orderedGlobalKeys()
{
    static const QVector<int> keys = [] {
        QVector<int> sorted(MediaParams::globalKeys().cbegin(), MediaParams::globalKeys().cend());
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }();
    return keys;
}

bool holdsHashTable(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QVariantHash:
        return true;
    // Read in place: every render hash asks this of each map value.
    case QMetaType::QVariantMap: {
        const auto &map = *static_cast<const QVariantMap *>(value.constData());
        return std::any_of(map.cbegin(), map.cend(), holdsHashTable);
    }
    case QMetaType::QVariantList: {
        const auto &list = *static_cast<const QVariantList *>(value.constData());
        return std::any_of(list.cbegin(), list.cend(), holdsHashTable);
    }
    default:
        return false;
    }
}

// A value holding a hash table, each table's entries in the order of their
// keys: its own order follows the process's hash seed and the table's
// history, and equal tables must hash alike. Every value comes with its type.
void writeOrdered(QDataStream &stream, const QVariant &value)
{
    const int type = value.userType();
    if (type == QMetaType::QVariantHash) {
        const QVariantHash hash = value.toHash();
        QStringList keys = hash.keys();
        std::sort(keys.begin(), keys.end());
        stream << quint32(type) << quint32(keys.size());
        for (const QString &key : qAsConst(keys)) {
            stream << key;
            writeOrdered(stream, hash.value(key));
        }
    } else if (type == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        stream << quint32(type) << quint32(map.size());
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            stream << it.key();
            writeOrdered(stream, it.value());
        }
    } else if (type == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        stream << quint32(type) << quint32(list.size());
        for (const QVariant &item : list)
            writeOrdered(stream, item);
    } else {
        stream << value;
    }
}
} // namespace

// A transform layer whose transform changes nothing (the identity or a
// preview-only transform) is left out, so that an edit with such a layer
// hashes like the same edit without it. A layer that also holds a rendered
// value other than its default still counts: leaving it out would keep a
// stale render for a changed edit.
bool MediaParams::isNeutralTransformLayer(int index) const
{
    const Layer &record = m_layers.at(index);
    if (!record.values.contains(EditKey::Transform) && !m_global.values.contains(EditKey::Transform))
        return false;
    const ParameterRegistry &registry = ParameterRegistry::instance();
    // The registered default stored explicitly hashes as if it were not
    // stored: a new edit and one storing every default give one number.
    const QVariant transform = value(EditKey::Transform, index);
    if (transform == registry.defaultValue(EditKey::Transform))
        return false;
    if (!MediaParamsServices::transformLeavesRenderUnchanged(transform.toString()))
        return false;
    for (auto it = record.values.constBegin(); it != record.values.constEnd(); ++it) {
        if (it.key() != EditKey::Transform && registry.contains(it.key())
            && it.value() != registry.defaultValue(it.key()))
            return false;
    }
    return true;
}

void MediaParams::writeHashValue(QDataStream &stream, const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return;
    case QMetaType::Bool:
        stream << value.toBool();
        return;
    case QMetaType::Int:
        stream << qint32(value.toInt());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        // A float is written as the double it widens to.
        stream << value.toDouble();
        return;
    case QMetaType::QVariantMap:
        if (holdsHashTable(value))
            writeOrdered(stream, value);
        else
            stream << value.toMap();
        return;
    case QMetaType::QString:
        stream << value.toString();
        return;
    case QMetaType::QVariantList:
        // Only a spot-heal list read without its codec takes this form; its
        // JSON still has to reach the hash.
        stream << QJsonDocument(QJsonArray::fromVariantList(value.toList())).toJson(QJsonDocument::Compact);
        return;
    default:
        break;
    }
    for (const MediaParamsServices::ValueCodec *codec :
         {MediaParamsServices::spotFixListCodec(), MediaParamsServices::strokeListCodec()}) {
        if (codec && value.userType() == codec->type) {
            stream << codec->toBytes(value);
            return;
        }
    }
    // Any other type a value was set with (a 64-bit or unsigned integer,
    // bytes, a list): its type, then its stream form, so that values that
    // read apart never share a render.
    const int type = value.userType();
    if (type == QMetaType::QVariantHash) {
        writeOrdered(stream, value);
        return;
    }
    stream << quint32(type);
    if (QMetaType::save(stream, type, value.constData()))
        return;
    if (value.canConvert<QString>()) {
        stream << value.toString();
        return;
    }
    static QSet<int> warned;
    static QMutex warnedLock;
    QMutexLocker lock(&warnedLock);
    if (!warned.contains(type)) {
        warned.insert(type);
        LogToConsole(QStringLiteral("A parameter value of type %1 has no stream form: edits that differ only in it "
                                    "share a render.")
                         .arg(QString::fromLatin1(value.typeName())));
    }
}

unsigned MediaParams::renderHash() const
{
    // Hashed as written: a large edit (long brush strokes) needs no buffer.
    StreamedByteHash hash;
    {
        QDataStream stream(&hash);
        for (int key : orderedGlobalKeys())
            writeHashValue(stream, value(key, m_currentLayer));

        // Every other registered code in ascending order, with its default.
        const QMap<int, ParameterInfo> &parameters = ParameterRegistry::instance().parameters();
        QVector<QPair<int, const QVariant *>> keys;
        keys.reserve(parameters.size());
        for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
            if (!isGlobalKey(it.key()))
                keys.append(qMakePair(it.key(), &it.value().defaultValue));
        }
        for (int i = 0; i < m_layers.size(); ++i) {
            if (isNeutralTransformLayer(i))
                continue;
            const QHash<int, QVariant> &values = m_layers.at(i).values;
            for (const auto &key : qAsConst(keys)) {
                const auto stored = values.constFind(key.first);
                writeHashValue(stream, stored != values.constEnd() ? stored.value() : *key.second);
            }
        }
    }
    const QByteArray display = m_displayParams.hashBytes();
    hash.add(display.constData(), display.size());
    return hash.value();
}
