#include "SettingsWriteBatch.h"

#include "ChangeOnlySettings.h"
#include "LogToConsole.h"
#include "SettingsWriteFailure.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSettings>
#include <QVector>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct HeldChange
{
    QString key;
    std::optional<QVariant> value;
    // What the file held for the key when the change was held; for a
    // removal, each key it covers.
    QVariant fileValue;
    QHash<QString, QVariant> fileValuesUnder;
    // The count of writes beside any batch when the change was held.
    quint64 heldAt = 0;
};

struct HeldFile
{
    QString fileName;
    QSettings::Format format = QSettings::IniFormat;
    QVector<HeldChange> changes;
    std::vector<std::function<void(const QString&)>> failureReports;
};

struct OpenBatch
{
    int depth = 0;
    QVector<HeldFile> files;
};

// Each thread holds its own writes; settings objects are per thread.
OpenBatch& openBatch()
{
    thread_local OpenBatch batch;
    return batch;
}

bool sameFile(const HeldFile& file, const QSettings& settings)
{
    return file.fileName == settings.fileName() && file.format == settings.format();
}

HeldFile* heldFile(const QSettings& settings, bool create)
{
    OpenBatch& batch = openBatch();
    if (batch.depth == 0)
        return nullptr;
    for (HeldFile& file : batch.files)
        if (sameFile(file, settings))
            return &file;
    if (!create)
        return nullptr;
    batch.files.append(HeldFile { settings.fileName(), settings.format(), {}, {} });
    return &batch.files.last();
}

// Writes of ChangeOnlySettings outside a batch, by file and key, each
// stamped from one count: a write that puts back the value the file had
// before the batch looks like no write at all when the values are compared.
struct BesideWrite
{
    quint64 stamp = 0;
    bool removal = false;
};

struct BesideWrites
{
    QMutex mutex;
    quint64 count = 0;
    QHash<QString, QHash<QString, BesideWrite>> byFile;
};

BesideWrites& besideWrites()
{
    // Never destroyed: static objects store their settings as the program ends.
    static BesideWrites* writes = new BesideWrites;
    return *writes;
}

QString fileIdentity(const QString& fileName, QSettings::Format format)
{
    return fileName + QLatin1Char('\n') + QString::number(int(format));
}

quint64 besideCount()
{
    BesideWrites& writes = besideWrites();
    QMutexLocker lock(&writes.mutex);
    return writes.count;
}

// A removal of `removed` covers the key itself and everything under it; an
// empty one the whole file.
bool covers(const QString& removed, const QString& key)
{
    return removed.isEmpty() || key == removed || key.startsWith(removed + QLatin1Char('/'));
}

// The file's own value of the key, whole path, past the batch.
QVariant fileValue(const QSettings& settings, const QString& key)
{
    const QString group = settings.group();
    if (key.isEmpty())
        return QVariant();
    if (group.isEmpty())
        return settings.QSettings::value(key);
    if (key.size() <= group.size() + 1)
        return QVariant();
    return settings.QSettings::value(key.mid(group.size() + 1));
}

// Whether a write beside the batches reached the key after `since`: a set of
// it, or a removal of it or of a group above it.
bool writtenSince(const HeldFile& file, const QString& key, quint64 since)
{
    BesideWrites& writes = besideWrites();
    QMutexLocker lock(&writes.mutex);
    const auto byKey = writes.byFile.constFind(fileIdentity(file.fileName, file.format));
    if (byKey == writes.byFile.cend())
        return false;
    for (auto it = byKey->cbegin(); it != byKey->cend(); ++it)
        if (it->stamp > since && (it.key() == key || (it->removal && covers(it.key(), key))))
            return true;
    return false;
}

// The file's own values of the key and of everything under it.
QHash<QString, QVariant> fileValuesUnder(const QSettings& settings, const QString& key)
{
    const QSettings file(settings.fileName(), settings.format());
    QHash<QString, QVariant> values;
    for (const QString& each : file.allKeys())
        if (covers(key, each))
            values.insert(each, file.value(each));
    return values;
}

void warnBeside(const QString& key, const HeldFile& file, QSet<QString>& warned)
{
    if (warned.contains(key))
        return;
    warned.insert(key);
    LogToConsole(QStringLiteral("[Warning] - SettingsWriteBatch: \"%1\" in %2 was written beside the batch; "
                                "the newer value stays")
                     .arg(key, file.fileName));
}

// A value read back from the file is text where it was set as a number.
bool sameStored(const QVariant& a, const QVariant& b)
{
    if (a.isValid() != b.isValid())
        return false;
    return a == b || a.toString() == b.toString();
}

// The keys a plain QSettings (or another thread) set after this batch's last
// set of them: that write is newer and stays.
QSet<QString> writtenBeside(const HeldFile& file, const QSettings& store, QSet<QString>& warned)
{
    QHash<QString, const HeldChange*> lastSet;
    for (const HeldChange& change : file.changes)
        if (change.value)
            lastSet.insert(change.key, &change);
    QSet<QString> keys;
    for (auto it = lastSet.cbegin(); it != lastSet.cend(); ++it) {
        const HeldChange& change = *it.value();
        if (sameStored(change.fileValue, fileValue(store, change.key)) && !writtenSince(file, change.key, change.heldAt))
            continue;
        warnBeside(change.key, file, warned);
        keys.insert(change.key);
    }
    return keys;
}

// The keys under a held removal that were written beside the batch after
// the removal was held: new ones, changed ones and ones set through a
// ChangeOnlySettings outside the batch.
QStringList keptFromRemoval(const HeldFile& file, const HeldChange& removal, const QSettings& store)
{
    QStringList kept;
    for (const QString& key : store.allKeys()) {
        if (!covers(removal.key, key))
            continue;
        const auto before = removal.fileValuesUnder.constFind(key);
        if (before == removal.fileValuesUnder.cend() || !sameStored(*before, store.value(key))
            || writtenSince(file, key, removal.heldAt))
            kept.append(key);
    }
    return kept;
}

// Removes what the removal covers but the keys written beside it.
void removeHeld(ChangeOnlySettings& store, const HeldChange& removal, const QStringList& kept)
{
    if (kept.isEmpty()) {
        store.remove(removal.key);
        return;
    }
    for (const QString& key : store.allKeys())
        if (covers(removal.key, key) && !kept.contains(key))
            store.remove(key);
}

// Called with the file taken out of the batch, so its writes go to disk.
bool writeHeld(const HeldFile& file)
{
    // Through ChangeOnlySettings, so what the file holds already is not
    // written again.
    ChangeOnlySettings store(file.fileName, file.format);
    QSet<QString> warned;
    const QSet<QString> besides = writtenBeside(file, store, warned);
    // Found in the file before the batch's own sets reach it.
    QVector<QStringList> kept(file.changes.size());
    for (int i = 0; i < file.changes.size(); ++i) {
        if (file.changes[i].value)
            continue;
        kept[i] = keptFromRemoval(file, file.changes[i], store);
        for (const QString& key : qAsConst(kept[i]))
            warnBeside(key, file, warned);
    }
    for (int i = 0; i < file.changes.size(); ++i) {
        const HeldChange& change = file.changes[i];
        if (!change.value)
            removeHeld(store, change, kept[i]);
        else if (!besides.contains(change.key))
            store.setValue(change.key, *change.value);
    }
    store.sync();
    if (store.status() == QSettings::NoError)
        return true;
    LogToConsole(QStringLiteral("[Error] - SettingsWriteBatch: %1 could not be written (%2); %3 held changes are lost")
                     .arg(file.fileName, SettingsWriteFailure::reason(store))
                     .arg(file.changes.size()));
    for (const auto& report : file.failureReports)
        report(file.fileName);
    return false;
}

// Writes the files outside the batch, which would otherwise hold their
// writes again.
bool writeAll(QVector<HeldFile> files)
{
    const int depth = std::exchange(openBatch().depth, 0);
    bool written = true;
    for (const HeldFile& file : files)
        written = writeHeld(file) && written;
    openBatch().depth = depth;
    return written;
}

} // namespace

SettingsWriteBatch::SettingsWriteBatch()
{
    ++openBatch().depth;
}

SettingsWriteBatch::~SettingsWriteBatch()
{
    OpenBatch& batch = openBatch();
    if (--batch.depth > 0)
        return;
    writeAll(std::exchange(batch.files, {}));
}

bool SettingsWriteBatch::isHolding()
{
    return openBatch().depth > 0;
}

bool SettingsWriteBatch::hold(const QSettings& settings, const QString& key, const std::optional<QVariant>& value)
{
    HeldFile* file = heldFile(settings, true);
    if (!file)
        return false;
    HeldChange change { key, value, fileValue(settings, key), {}, besideCount() };
    if (!value)
        change.fileValuesUnder = fileValuesUnder(settings, key);
    file->changes.append(std::move(change));
    return true;
}

void SettingsWriteBatch::noteWrittenBeside(const QSettings& settings, const QString& key, bool removal)
{
    BesideWrites& writes = besideWrites();
    QMutexLocker lock(&writes.mutex);
    writes.byFile[fileIdentity(settings.fileName(), settings.format())].insert(key, { ++writes.count, removal });
}

std::optional<std::optional<QVariant>> SettingsWriteBatch::held(const QSettings& settings, const QString& key)
{
    const HeldFile* file = heldFile(settings, false);
    if (!file)
        return std::nullopt;
    // The last change that reaches the key decides.
    for (auto it = file->changes.crbegin(); it != file->changes.crend(); ++it) {
        if (it->value && it->key == key)
            return it->value;
        if (!it->value && covers(it->key, key))
            return std::optional<QVariant>();
    }
    return std::nullopt;
}

QStringList SettingsWriteBatch::heldKeys(const QSettings& settings, const QStringList& fileKeys)
{
    const HeldFile* file = heldFile(settings, false);
    if (!file)
        return fileKeys;
    QStringList keys = fileKeys;
    for (const HeldChange& change : file->changes) {
        if (change.value) {
            if (!keys.contains(change.key))
                keys.append(change.key);
        } else {
            keys.erase(std::remove_if(keys.begin(), keys.end(),
                                      [&](const QString& key) { return covers(change.key, key); }),
                       keys.end());
        }
    }
    return keys;
}

bool SettingsWriteBatch::flush()
{
    if (!isHolding())
        return true;
    return writeAll(std::exchange(openBatch().files, {}));
}

bool SettingsWriteBatch::flush(const QSettings& settings)
{
    QVector<HeldFile>& files = openBatch().files;
    for (int i = 0; i < files.size(); ++i) {
        if (sameFile(files[i], settings)) {
            QVector<HeldFile> taken { files.takeAt(i) };
            return writeAll(std::move(taken));
        }
    }
    return true;
}

bool SettingsWriteBatch::whenNotWritten(const QSettings& settings,
                                        std::function<void(const QString& fileName)> report)
{
    HeldFile* file = heldFile(settings, true);
    if (!file)
        return false;
    file->failureReports.push_back(std::move(report));
    return true;
}
