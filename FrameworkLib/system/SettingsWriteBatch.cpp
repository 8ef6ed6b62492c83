#include "SettingsWriteBatch.h"

#include "ChangeOnlySettings.h"
#include "LogToConsole.h"

#include <QHash>
#include <QSettings>
#include <QThread>
#include <QVector>

namespace {

struct HeldChange
{
    QString key;
    std::optional<QVariant> value;
};

struct HeldFile
{
    QString fileName;
    QSettings::Format format = QSettings::IniFormat;
    QVector<HeldChange> changes;
};

struct OpenBatch
{
    QThread* thread = nullptr;
    int depth = 0;
    QVector<HeldFile> files;
};

// One batch at a time, on one thread; other threads write as they always do.
OpenBatch& openBatch()
{
    static OpenBatch batch;
    return batch;
}

HeldFile* heldFile(const QSettings& settings, bool create)
{
    OpenBatch& batch = openBatch();
    if (batch.depth == 0 || batch.thread != QThread::currentThread())
        return nullptr;
    for (HeldFile& file : batch.files)
        if (file.fileName == settings.fileName() && file.format == settings.format())
            return &file;
    if (!create)
        return nullptr;
    batch.files.append(HeldFile { settings.fileName(), settings.format(), {} });
    return &batch.files.last();
}

// A removal of `removed` covers the key itself and everything under it; an
// empty one the whole file.
bool covers(const QString& removed, const QString& key)
{
    return removed.isEmpty() || key == removed || key.startsWith(removed + QLatin1Char('/'));
}

// The file's own store, writing through ChangeOnlySettings so that what the
// file holds already is not written again.
class FileStore : public ChangeOnlySettings
{
public:
    FileStore(const QString& fileName, Format format)
        : ChangeOnlySettings(fileName, format, nullptr)
    {
    }
};

} // namespace

SettingsWriteBatch::SettingsWriteBatch()
{
    OpenBatch& batch = openBatch();
    if (batch.depth > 0 && batch.thread != QThread::currentThread()) {
        LogToConsole(QStringLiteral("[Warning] - SettingsWriteBatch: a batch is open on another thread; this "
                                    "thread writes as it goes"));
        return;
    }
    batch.thread = QThread::currentThread();
    ++batch.depth;
}

SettingsWriteBatch::~SettingsWriteBatch()
{
    OpenBatch& batch = openBatch();
    if (batch.thread != QThread::currentThread() || batch.depth == 0 || --batch.depth > 0)
        return;
    // Closed before the writes, which would otherwise be held again.
    const QVector<HeldFile> files = std::move(batch.files);
    batch.files.clear();
    batch.thread = nullptr;
    for (const HeldFile& file : files) {
        FileStore store(file.fileName, file.format);
        for (const HeldChange& change : file.changes) {
            if (change.value)
                store.setValue(change.key, *change.value);
            else
                store.remove(change.key);
        }
        store.sync();
        if (store.status() != QSettings::NoError)
            LogToConsole(QStringLiteral("[Error] - SettingsWriteBatch: %1 could not be written").arg(file.fileName));
    }
}

bool SettingsWriteBatch::isHolding()
{
    const OpenBatch& batch = openBatch();
    return batch.depth > 0 && batch.thread == QThread::currentThread();
}

bool SettingsWriteBatch::hold(const QSettings& settings, const QString& key, const std::optional<QVariant>& value)
{
    HeldFile* file = heldFile(settings, true);
    if (!file)
        return false;
    file->changes.append(HeldChange { key, value });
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
