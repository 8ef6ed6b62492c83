#pragma once

#include "MediaParams.h"
#include "MediaParamsHistoryData.h"
#include "MediaParamsHistoryEntries.h"
#include "MediaParamsHistoryRecord.h"

#include <QMetaType>
#include <QSet>
#include <QSharedDataPointer>
#include <QString>
#include <QVariant>

#include <memory>

// The edit history of one image: the current edit with its description, the
// committed steps and the index of the step the current edit belongs to.
//
// A value type sharing its data between copies; every change detaches first.
// A history read from storage keeps its steps in the stored form until a
// reader of the steps asks for them.
class MediaParamsHistory
{
public:
    enum ApplyMode {
        MergeFromFirstLayer = 0,
        Replace = 1,
        ReplaceKeepingCrop = 2,
        MergeFromCurrentLayer = 3,
        MergeAsNewLayers = 4,
    };

    // Step texts of a stored history are kept to this many characters, plus
    // the newest step and the current step.
    static constexpr int kPackedCharacterLimit = 0x200000;
    // The most bytes a stored history may expand to.
    static constexpr int kMaxExpandedBytes = 64 * 1024 * 1024;

    MediaParamsHistory();
    // A history whose current edit and only step are the given edit.
    MediaParamsHistory(const MediaParams &params, const QString &description);

    const MediaParams &params() const { return d->params; }
    // Whether both are copies of one history (its data not detached since).
    bool sharesDataWith(const MediaParamsHistory &other) const { return d.constData() == other.d.constData(); }
    QString description() const { return d->description; }

    MediaParamsHistoryEntries entries() const;
    int index() const;
    // The edit of the current step, or a new edit when there are no steps.
    MediaParams entryParams() const;
    // The edit of step i; the caller keeps i within the list.
    MediaParams stepParams(int i) const;
    int stepCount() const;

    // Undo and redo: make step i current. Nothing changes for an index
    // outside the list.
    void setIndex(int index);
    // Commits the current edit as a new step, dropping the redo tail and, when
    // maxEntries > 0, the oldest steps beyond that many.
    MediaParamsHistory &addEntry(int maxEntries, const QString &description);
    // Drops the uncommitted changes.
    void revertToEntry();
    // Puts `steps` in place of the committed steps and keeps the current
    // index (brought into the new list); a stored form is expanded first and
    // then dropped. The current edit and its description stay.
    void replaceSteps(const QVector<MediaParamsHistoryEntry> &steps);

    // Returns the previous value when the key was set in the current layer or
    // the global values, else an invalid QVariant.
    QVariant setValue(int key, const QVariant &value);
    // Applies a whole edit (an empty edit resets); returns the edit as it was.
    // The key 0 in changedKeys stands for a change of the whole edit.
    MediaParams applySettings(const MediaParams &settings, int mode, QSet<int> *changedKeys = nullptr);

    MediaParamsHistoryRecord serialize(bool compress) const;
    // Replaces the whole history by a stored one. Steps of the stored form
    // that do not read are left out (the stored form is kept for saving
    // back); the record's current edit still makes the read a success. A
    // record whose current edit does not read, or that has none beside
    // unreadable steps, gives false and leaves the steps that read, with the
    // edit of the step at the index.
    bool deserialize(const MediaParamsHistoryRecord &record);

    static void registerMetaType();

private:
    struct NewHistory;
    // The shared data of new histories; refresh makes it again when a new
    // edit would now differ from the one it holds.
    static std::shared_ptr<const NewHistory> newHistory(bool refresh);
    MediaParamsHistoryRecord serializeOwn(bool compress) const;
    void expand() const;
    QByteArray pack(bool compress) const;
    void adoptStepsAfterFailedRead(const MediaParamsHistoryEntries &entries);

    QSharedDataPointer<MediaParamsHistoryData> d;
};

Q_DECLARE_METATYPE(MediaParamsHistory)
