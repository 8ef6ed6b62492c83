// The render hash of an edit: every registered parameter of every rendered
// layer, written in a fixed order, then the display parameters' bytes.
#include "MediaParams.h"

#include "EditParameterKeys.h"
#include "MediaParamsServices.h"
#include "ParameterRegistry.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVector>

namespace {
const int kReservedBytes = 2000000;

// The hash buffer is large; keep one per thread instead of allocating it for
// every request.
QByteArray &hashBuffer()
{
    thread_local QByteArray buffer;
    return buffer;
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
    // The registered default stored explicitly is no transform at all: the
    // layer hashes like one that does not store it.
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
        stream << value.toDouble();
        return;
    case QMetaType::QVariantMap:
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
}

unsigned MediaParams::renderHash() const
{
    QByteArray &buffer = hashBuffer();
    if (buffer.capacity() < kReservedBytes)
        buffer.reserve(kReservedBytes);
    buffer.resize(0); // keeps the reserved room
    {
        QDataStream stream(&buffer, QIODevice::WriteOnly);
        for (int key : globalKeys())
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
    buffer.append(m_displayParams.hashBytes());
    const unsigned result = qHash(buffer, 0);
    if (buffer.capacity() > 4 * kReservedBytes)
        buffer = QByteArray(); // an unusually large edit: do not keep its buffer
    return result;
}
