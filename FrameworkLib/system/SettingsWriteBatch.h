#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QSettings;

// Holds back the settings writes of ChangeOnlySettings objects while it
// lives, on the thread that made it, and writes each settings file once,
// when the outermost batch of that thread ends. A quit has every panel, dock
// and manager store its state through its own settings object, each of which
// would otherwise write its file again (a new settings object of a file even
// writes what another one left pending).
//
// ChangeOnlySettings' reads see the held values. Each file is still written
// through a temporary file that replaces the old one, so a process that dies
// before or during the write leaves the file as it was before the batch:
// whoever waits long inside a batch, or stores what the user would miss,
// flushes first.
//
// A plain QSettings writes past the batch: its readers miss what is held.
// A key it sets after the batch's last change of that key, or under a group
// the batch removes, keeps its value when the batch writes the file (logged
// as written beside the batch). Only a value that differs from the file's
// shows a plain write; a ChangeOnlySettings outside a batch (another thread,
// no batch open) is seen even when it puts back the file's old value.
class SettingsWriteBatch
{
public:
    SettingsWriteBatch();
    // Writes the held changes when it is the outermost batch.
    ~SettingsWriteBatch();
    SettingsWriteBatch(const SettingsWriteBatch&) = delete;
    SettingsWriteBatch& operator=(const SettingsWriteBatch&) = delete;

    // Whether the writes of this thread are held now.
    static bool isHolding();
    // Holds a set (a value) or a removal (none) of the key, which names the
    // whole path in the file of `settings`. False when nothing is held on
    // this thread: the caller writes as usual.
    static bool hold(const QSettings& settings, const QString& key, const std::optional<QVariant>& value);
    // Notes a write of the key (whole path) that no batch holds, the file
    // changed or not: a batch that holds the key leaves it as written.
    static void noteWrittenBeside(const QSettings& settings, const QString& key, bool removal);
    // The held state of the key in the file of `settings`: not held (no
    // answer), removed (an answer without a value) or set.
    static std::optional<std::optional<QVariant>> held(const QSettings& settings, const QString& key);
    // The file's keys (whole paths) as they will be once the held changes
    // of the file of `settings` are written.
    static QStringList heldKeys(const QSettings& settings, const QStringList& fileKeys);

    // Writes what this thread holds now, all files or the one of `settings`;
    // the batch stays open. False when a file could not be written.
    static bool flush();
    static bool flush(const QSettings& settings);
    // Inside a batch, has `report` called with the file's name should the
    // held changes of the file of `settings` not reach it; false outside
    // one, where the caller checks the file's status itself.
    static bool whenNotWritten(const QSettings& settings, std::function<void(const QString& fileName)> report);
};
