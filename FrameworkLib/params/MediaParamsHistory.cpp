#include "MediaParamsHistory.h"

#include "BoundedDecompressor.h"
#include "EditParameterKeys.h"
#include "MediaParamsServices.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <climits>
#include <cmath>

namespace {
const QString kVersionKey = QStringLiteral("bfmphver");
// The misspelling is part of the stored form.
const QString kCompressedKey = QStringLiteral("comppresed");
const QString kHistoryKey = QStringLiteral("history");
const QString kIndexKey = QStringLiteral("index");
const QString kStepsKey = QStringLiteral("renderparams");
const QString kDataKey = QStringLiteral("data");
const QString kDescriptionKey = QStringLiteral("desc");
const int kCompressionLevel = 8;

const bool g_metaTypeRegistered = (MediaParamsHistory::registerMetaType(), true);

QString stepText(const MediaParams &params)
{
    return params.toXmlString(false, QString(), false);
}

bool fail(QString *error, const QString &reason)
{
    *error = reason;
    return false;
}

// The inner document (index and steps) of a stored history, from either the
// current form or the legacy one.
bool innerDocument(const QByteArray &packed, bool packedCompressed, QByteArray *inner, QString *error)
{
    const QJsonDocument outer = QJsonDocument::fromJson(packed);
    if (outer.isObject() && outer.object().contains(kVersionKey)) {
        const QJsonObject object = outer.object();
        const int compression = object.value(kCompressedKey).toInt(0);
        const QByteArray text = object.value(kHistoryKey).toString().toUtf8();
        // Characters outside the alphabet (line breaks of a wrapped text)
        // are skipped; what does not decode fails the reads that follow.
        const QByteArray decoded = QByteArray::fromBase64(text);
        if (compression == 0) {
            *inner = decoded;
            return true;
        }
        return BoundedDecompressor::uncompress(decoded, MediaParamsHistory::kMaxExpandedBytes, inner,
                                               error);
    }
    if (!packedCompressed) {
        *inner = packed;
        return true;
    }
    return BoundedDecompressor::uncompress(packed, MediaParamsHistory::kMaxExpandedBytes, inner, error);
}

// The index read brought into the steps: the newest when it names none.
int clampedIndex(int index, int count)
{
    return index < 0 || index >= count ? count - 1 : index;
}

// Reads the steps of a stored history. When a step does not read, the steps
// before it are kept (with the index brought into them) and the result is
// false; a document without its index or steps leaves list and index alone.
bool readStoredSteps(const QByteArray &packed, bool packedCompressed,
                     QVector<MediaParamsHistoryEntry> *list, int *index, QString *error)
{
    QByteArray innerBytes;
    if (!innerDocument(packed, packedCompressed, &innerBytes, error))
        return false;
    QJsonParseError parseError;
    const QJsonDocument inner = QJsonDocument::fromJson(innerBytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(error, QStringLiteral("the history is not JSON: %1").arg(parseError.errorString()));
    const QJsonObject object = inner.object();
    if (!inner.isObject() || !object.value(kIndexKey).isDouble() || !object.value(kStepsKey).isArray())
        return fail(error, QStringLiteral("the history lacks its index or its steps"));

    const double storedIndex = object.value(kIndexKey).toDouble();
    int current = -1;
    if (std::floor(storedIndex) == storedIndex && storedIndex >= INT_MIN && storedIndex <= INT_MAX)
        current = int(storedIndex);

    const QJsonArray steps = object.value(kStepsKey).toArray();
    QVector<MediaParamsHistoryEntry> read;
    read.reserve(steps.size());
    bool complete = true;
    for (int i = 0; i < steps.size() && complete; ++i) {
        const QJsonObject step = steps.at(i).toObject();
        if (!step.contains(kDataKey) || !step.contains(kDescriptionKey)) {
            complete = fail(error, QStringLiteral("step %1 of the history is incomplete").arg(i));
            break;
        }
        MediaParamsHistoryEntry entry;
        QString reason;
        if (!MediaParams::fromXmlString(step.value(kDataKey).toString(), entry.params,
                                        MediaParams::JsonText, &reason)) {
            complete = fail(error, QStringLiteral("step %1 of the history does not read: %2").arg(i).arg(reason));
            break;
        }
        entry.description = step.value(kDescriptionKey).toString();
        read.append(entry);
    }
    *list = read;
    *index = clampedIndex(current, read.size());
    return complete;
}
} // namespace

void MediaParamsHistory::registerMetaType()
{
    qRegisterMetaType<MediaParamsHistory>("MediaParamsHistory");
}

// Every new history shares one data until it is changed, and the record
// made once from it: a scan makes thousands that all store the same. A new
// edit carries the translated name of its first layer and the product name,
// so the shared one is made again when either differs from its own.
struct MediaParamsHistory::NewHistory
{
    QString layerName;
    QString productName;
    QSharedDataPointer<MediaParamsHistoryData> data;
    MediaParamsHistoryRecord records[2];
};

std::shared_ptr<const MediaParamsHistory::NewHistory> MediaParamsHistory::newHistory(bool refresh)
{
    // Never destroyed: a handle released at exit may still look here.
    static auto *const mutex = new std::mutex;
    static auto *const current = new std::shared_ptr<const NewHistory>;

    QString layerName;
    QString productName;
    if (refresh) {
        layerName = MediaParams::Layer(0).name;
        productName = MediaParamsServices::productDisplayName();
    }
    std::lock_guard<std::mutex> lock(*mutex);
    const std::shared_ptr<const NewHistory> &held = *current;
    if (!refresh || (held && held->layerName == layerName && held->productName == productName))
        return held;
    auto made = std::make_shared<NewHistory>();
    made->data = new MediaParamsHistoryData;
    made->layerName = made->data.constData()->params.layer(0).name;
    made->productName = productName;
    // The record is made from the shared data itself, so that it always
    // stores what a history holding that data holds.
    MediaParamsHistory own{MediaParams(), QString()};
    own.d = made->data;
    made->records[0] = own.serializeOwn(false);
    made->records[1] = own.serializeOwn(true);
    *current = made;
    return made;
}

MediaParamsHistory::MediaParamsHistory()
    : d(newHistory(true)->data)
{
}

MediaParamsHistory::MediaParamsHistory(const MediaParams &params, const QString &description)
    : d(new MediaParamsHistoryData)
{
    d->params = params;
    d->description = description;
    d->entries.list.append(MediaParamsHistoryEntry{params, description});
    d->entries.index = 0;
}

void MediaParamsHistory::expand() const
{
    auto *data = const_cast<MediaParamsHistoryData *>(d.constData());
    std::lock_guard<std::mutex> lock(data->expansionMutex);
    MediaParamsHistoryEntries &entries = data->entries;
    if (entries.packed.isNull() || entries.packedUnreadable)
        return;
    QString error;
    if (!readStoredSteps(entries.packed, entries.packedCompressed, &entries.list, &entries.index,
                         &error)) {
        // The steps that read are there to undo to; the stored document is
        // kept as it was until a new step supersedes it, so that saving the
        // history again does not lose the steps a later version, or a
        // repaired file, could still read.
        entries.index = clampedIndex(entries.index, entries.list.size());
        entries.packedUnreadable = true;
        qWarning().noquote() << "Edit history read in part:" << error;
        return;
    }
    entries.packed = QByteArray();
    entries.packedCompressed = false;
}

MediaParamsHistoryEntries MediaParamsHistory::entries() const
{
    expand();
    return d->entries;
}

int MediaParamsHistory::index() const
{
    expand();
    return d->entries.index;
}

int MediaParamsHistory::stepCount() const
{
    expand();
    return d->entries.list.size();
}

MediaParams MediaParamsHistory::entryParams() const
{
    expand();
    const MediaParamsHistoryEntries &entries = d->entries;
    if (entries.index >= 0 && entries.index < entries.list.size())
        return entries.list.at(entries.index).params;
    return MediaParams();
}

MediaParams MediaParamsHistory::stepParams(int i) const
{
    expand();
    return d->entries.list.at(i).params;
}

void MediaParamsHistory::setIndex(int index)
{
    expand();
    if (index < 0 || index >= d->entries.list.size())
        return;
    d->entries.index = index;
    const MediaParamsHistoryEntry &entry = d->entries.list.at(index);
    d->params = entry.params;
    d->description = entry.description;
}

MediaParamsHistory &MediaParamsHistory::addEntry(int maxEntries, const QString &description)
{
    expand();
    MediaParamsHistoryEntries &entries = d->entries;
    // A stored history that did not read is superseded by the new steps.
    entries.packed = QByteArray();
    entries.packedCompressed = false;
    entries.packedUnreadable = false;

    if (entries.index >= 0 && entries.index + 1 < entries.list.size())
        entries.list.erase(entries.list.begin() + entries.index + 1, entries.list.end());
    d->description = description;
    entries.list.append(MediaParamsHistoryEntry{d->params, description});
    MediaParams &committed = entries.list.last().params;
    committed.setCurrentLayer(0);
    if (maxEntries > 0 && entries.list.size() > maxEntries)
        entries.list.erase(entries.list.begin(),
                           entries.list.begin() + (entries.list.size() - maxEntries));
    entries.index = entries.list.size() - 1;
    entries.list.last().params.removeDefaultValues();
    return *this;
}

void MediaParamsHistory::revertToEntry()
{
    expand();
    const MediaParamsHistoryEntries &entries = d->entries;
    if (entries.index >= 0 && entries.index < entries.list.size()) {
        const MediaParamsHistoryEntry entry = entries.list.at(entries.index);
        d->params = entry.params;
        d->description = entry.description;
    } else {
        d->params = MediaParams();
        d->description.clear();
    }
}

void MediaParamsHistory::replaceSteps(const QVector<MediaParamsHistoryEntry> &steps)
{
    expand();
    MediaParamsHistoryEntries &entries = d->entries;
    entries.packed = QByteArray();
    entries.packedCompressed = false;
    entries.packedUnreadable = false;
    entries.list = steps;
    entries.index = clampedIndex(entries.index, steps.size());
}

QVariant MediaParamsHistory::setValue(int key, const QVariant &value)
{
    MediaParams &params = d->params;
    QVariant previous;
    if (params.currentLayer().values.contains(key) || params.global().values.contains(key))
        previous = params.value(key);
    params.setValue(key, value);
    return previous;
}

MediaParams MediaParamsHistory::applySettings(const MediaParams &settings, int mode,
                                              QSet<int> *changedKeys)
{
    const MediaParams before = d->params;
    MediaParams &params = d->params;
    QSet<int> changed;
    bool transformCheck = false;

    if (settings.isEmpty()) {
        params.reset();
        changed.insert(0);
        const int marker = settings.value(EditKey::ResetMarker).toInt();
        if (marker != 0)
            params.setValue(EditKey::ResetMarker, marker);
    } else {
        switch (mode) {
        case MergeFromFirstLayer:
        case MergeFromCurrentLayer:
            params.merge(settings, mode == MergeFromCurrentLayer, changed);
            params.removeDefaultValues();
            transformCheck = true;
            break;
        case Replace:
            params = settings;
            changed.insert(0);
            break;
        case ReplaceKeepingCrop: {
            const bool hadCrop = before.currentLayer().values.contains(EditKey::CropAndRotation)
                || before.global().values.contains(EditKey::CropAndRotation);
            const QString crop = before.value(EditKey::CropAndRotation).toString();
            params = settings;
            if (hadCrop)
                params.setValue(EditKey::CropAndRotation, crop);
            changed.insert(0);
            break;
        }
        case MergeAsNewLayers: {
            const int remembered = params.currentLayerIndex();
            params.appendLayer();
            params.merge(settings, true, changed);
            params.removeDefaultValues();
            params.setCurrentLayer(remembered);
            transformCheck = true;
            break;
        }
        default:
            break;
        }
    }

    if (transformCheck) {
        const int transformLayer = params.findLayerWithKey(EditKey::Transform);
        if (transformLayer >= 0 && params.layerCount() > 0) {
            for (int i = 0; i < params.layerCount(); ++i) {
                if (params.processEngineVersion(i) < 4) {
                    params.removeLayer(transformLayer);
                    break;
                }
            }
        }
    }

    if (changedKeys)
        *changedKeys = changed;
    return before;
}

QByteArray MediaParamsHistory::pack(bool compress) const
{
    const MediaParamsHistoryEntries &entries = d->entries;
    const int count = entries.list.size();

    // Newest first: the newest step always, older ones while the texts taken
    // so far stay within the limit.
    QVector<QString> texts(count);
    int first = count;
    qint64 characters = 0;
    for (int i = count - 1; i >= 0; --i) {
        if (i < count - 1 && characters > kPackedCharacterLimit)
            break;
        texts[i] = stepText(entries.list.at(i).params);
        characters += texts[i].size() + entries.list.at(i).description.size();
        first = i;
    }
    // The current step is never left out, or the stored index would point
    // before the first stored step.
    for (int i = first - 1; i >= 0 && i >= entries.index; --i) {
        texts[i] = stepText(entries.list.at(i).params);
        first = i;
    }

    QJsonArray steps;
    for (int i = first; i < count; ++i) {
        QJsonObject step;
        step.insert(kDataKey, texts.at(i));
        step.insert(kDescriptionKey, entries.list.at(i).description);
        steps.append(step);
    }
    QJsonObject inner;
    inner.insert(kIndexKey, entries.index - first);
    inner.insert(kStepsKey, steps);
    QByteArray innerBytes = QJsonDocument(inner).toJson(QJsonDocument::Compact);
    if (compress) {
        // A scan packs the same empty history for every new item: the last
        // result is kept per thread rather than compressed again (each
        // compression sets up a deflate state of a quarter megabyte).
        thread_local QByteArray lastInner;
        thread_local QByteArray lastCompressed;
        if (innerBytes != lastInner) {
            lastInner = innerBytes;
            lastCompressed = qCompress(innerBytes, kCompressionLevel);
        }
        innerBytes = lastCompressed;
    }

    QJsonObject outer;
    outer.insert(kVersionKey, QStringLiteral("2"));
    outer.insert(kCompressedKey, compress ? kCompressionLevel : 0);
    outer.insert(kHistoryKey,
                 QString::fromLatin1(innerBytes.toBase64(QByteArray::Base64Encoding
                                                         | QByteArray::OmitTrailingEquals)));
    return QJsonDocument(outer).toJson(QJsonDocument::Compact);
}

MediaParamsHistoryRecord MediaParamsHistory::serialize(bool compress) const
{
    // The shared data a history was made with stays the current one until a
    // later new history needs another; only the current one is looked for.
    const std::shared_ptr<const NewHistory> shared = newHistory(false);
    if (shared && d.constData() == shared->data.constData())
        return shared->records[compress ? 1 : 0];
    return serializeOwn(compress);
}

MediaParamsHistoryRecord MediaParamsHistory::serializeOwn(bool compress) const
{
    MediaParamsHistoryRecord record;
    {
        std::lock_guard<std::mutex> lock(d->expansionMutex);
        if (!d->entries.packed.isNull()) {
            record.history = d->entries.packed;
            record.compressed = d->entries.packedCompressed;
        }
    }
    if (record.history.isNull()) {
        record.history = pack(compress);
        record.compressed = compress;
    }
    record.params = stepText(d->params);
    record.paramsFormat = 0;
    return record;
}

void MediaParamsHistory::adoptStepsAfterFailedRead(const MediaParamsHistoryEntries &entries)
{
    d->entries = entries;
    const bool atStep = entries.index >= 0 && entries.index < entries.list.size();
    d->params = atStep ? entries.list.at(entries.index).params : MediaParams();
    d->description = atStep ? entries.list.at(entries.index).description : QString();
}

bool MediaParamsHistory::deserialize(const MediaParamsHistoryRecord &record)
{
    MediaParamsHistoryEntries entries;
    entries.packed = record.history;
    entries.packedCompressed = record.compressed;
    MediaParams params;
    QString description;

    bool result = false;
    bool stepsFailed = false;
    if (!record.history.isNull() && !record.compressed) {
        QString error;
        if (readStoredSteps(record.history, false, &entries.list, &entries.index, &error)) {
            entries.packed = QByteArray();
            result = true;
            if (!entries.list.isEmpty()) {
                params = entries.list.at(entries.index).params;
                description = entries.list.at(entries.index).description;
            }
        } else {
            // The steps that read stay, and the stored document for saving
            // back; the current edit's own text may still make it readable.
            entries.packedUnreadable = true;
            stepsFailed = true;
            qWarning().noquote() << "Edit history read in part:" << error;
        }
    }
    if (stepsFailed && record.params.isNull()) {
        adoptStepsAfterFailedRead(entries);
        return false;
    }
    if (!record.params.isNull()) {
        QString error;
        MediaParams current;
        if (!MediaParams::fromXmlString(record.params, current, record.paramsFormat, &error)) {
            qWarning().noquote() << "Current edit of a history not read:" << error;
            adoptStepsAfterFailedRead(entries);
            return false;
        }
        params = current;
        result = true;
    }

    d->entries = entries;
    d->params = params;
    d->description = description;
    return result;
}
