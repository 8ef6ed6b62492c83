#include "SettingsWriteBatch.h"

#include "ChangeOnlySettings.h"
#include "LogToConsole.h"

#include <QSettings>
#include <QHash>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct HeldChange
{
    QString key;
    std::optional<QVariant> value;
    // What the file held for the key when the change was held.
    QVariant fileValue;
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

// A removal of `removed` covers the key itself and everything under it; an
// empty one the whole file.
bool covers(const QString& removed, const QString& key)
{
    return removed.isEmpty() || key == removed || key.startsWith(removed + QLatin1Char('/'));
}

QString statusText(QSettings::Status status)
{
    return status == QSettings::AccessError ? QStringLiteral("it could not be accessed")
                                            : QStringLiteral("its format is broken");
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

// A value read back from the file is text where it was set as a number.
bool sameStored(const QVariant& a, const QVariant& b)
{
    if (a.isValid() != b.isValid())
        return false;
    return a == b || a.toString() == b.toString();
}

// The keys a plain QSettings (or another thread) wrote after this batch's
// last change of them: that write is newer and stays.
QSet<QString> writtenBeside(const HeldFile& file, const QSettings& store)
{
    QHash<QString, QVariant> lastSeen;
    for (const HeldChange& change : file.changes)
        lastSeen.insert(change.key, change.fileValue);
    QSet<QString> keys;
    for (auto it = lastSeen.cbegin(); it != lastSeen.cend(); ++it) {
        if (sameStored(it.value(), fileValue(store, it.key())))
            continue;
        LogToConsole(QStringLiteral("[Warning] - SettingsWriteBatch: \"%1\" in %2 was written beside the batch; "
                                    "the newer value stays")
                         .arg(it.key(), file.fileName));
        keys.insert(it.key());
    }
    return keys;
}

// Called with the file taken out of the batch, so its writes go to disk.
bool writeHeld(const HeldFile& file)
{
    // Through ChangeOnlySettings, so what the file holds already is not
    // written again.
    ChangeOnlySettings store(file.fileName, file.format);
    const QSet<QString> besides = writtenBeside(file, store);
    for (const HeldChange& change : file.changes) {
        if (besides.contains(change.key))
            continue;
        if (change.value)
            store.setValue(change.key, *change.value);
        else
            store.remove(change.key);
    }
    store.sync();
    if (store.status() == QSettings::NoError)
        return true;
    LogToConsole(QStringLiteral("[Error] - SettingsWriteBatch: %1 could not be written (%2); %3 held changes are lost")
                     .arg(file.fileName, statusText(store.status()))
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
    file->changes.append(HeldChange { key, value, fileValue(settings, key) });
    return true;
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
