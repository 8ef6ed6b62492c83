#pragma once

#include "PrecopiedFiles.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

class QThreadPool;
class QTimer;

// Copies the files the user is about to copy from a card, one at a time and
// in the dialog's order, into hidden temporary files of the destination
// folder while the user still reviews. The card import then renames a
// complete copy into place instead of reading the card again. Only complete
// copies count; every copy made for a file list or destination that has
// changed meanwhile is removed. Before each file it keeps at least 1 GiB or
// 5 % of the destination free. Main thread, except takeFile.
class FilePrecopier : public QObject, public PrecopiedFiles
{
    Q_OBJECT

public:
    struct PrecopiedFile
    {
        QString folder;
        QString tempPath;
        qint64 size = 0;
        bool copied = false;
        bool adopted = false;
    };

    // Free and total bytes of the file system holding a folder.
    struct Space
    {
        qint64 available = -1;
        qint64 total = -1;
    };
    using SpaceProbe = std::function<Space(const QString& folder)>;
    using SameVolumeTest = std::function<bool(const QString& a, const QString& b)>;

    static constexpr qint64 kCeilingBytes = 34359738367LL;
    static constexpr qint64 kBlockBytes = 4096;
    static constexpr qint64 kMinimumFreeBytes = 1LL << 30;
    static constexpr double kMinimumFreeFraction = 0.05;
    static constexpr int kPauseMs = 500;
    static constexpr int kDestroyWaitMs = 4000;

    explicit FilePrecopier(QObject* parent = nullptr);
    ~FilePrecopier() override;

    // Off cancels the running copy; the copies made so far stay for the
    // import. The copy dialog turns it off before the import starts.
    void setActive(bool active);
    bool isActive() const { return active_; }
    void setDestination(const QString& folder);
    QString destination() const { return destination_; }
    void setFiles(const QStringList& files);
    QStringList files() const { return files_; }

    // Called by the import worker on its own thread: when a copy attempt of
    // `source` is known, it is taken out and true returned; `moved` tells
    // whether a complete copy now is `target`. False leaves `moved` alone.
    bool takeFile(const QString& source, const QString& target, bool& moved) override;
    // From the import worker: once back on the main thread, an inactive
    // precopier removes every copy the import left.
    void importEnded() override;

    // Removes every copy and forgets the lists; only while inactive.
    void clear();

    // Removes ".filePrecopier.*" files in the folder; how many went.
    static int removeLeftovers(const QString& folder);

    // What the import and tests look at.
    QStringList precopiedSources() const;
    QString tempPathOf(const QString& source) const;
    bool isCopied(const QString& source) const;
    bool isCopying() const { return currentComputation_ != -1; }

    // Tests and benchmarks.
    void setPauseInterval(int ms);
    void setCeiling(qint64 bytes) { ceiling_ = bytes; }
    void setSpaceProbe(SpaceProbe probe) { spaceProbe_ = std::move(probe); }
    void setSameVolumeTest(SameVolumeTest test) { sameVolume_ = std::move(test); }

signals:
    // An attempt ended and was kept (copied or not); also when the chain
    // stops for lack of space.
    void attemptFinished(const QString& source, bool copied);
    void spaceExhausted(const QString& folder);

public slots:
    void cancelProcessing();
    void processNext();

private:
    using Record = std::shared_ptr<PrecopiedFile>;
    void restartTimer();
    void discard(const Record& record);
    qint64 copiedBytes() const;
    bool hasRoomFor(const QString& source) const;

    bool active_ = false;
    QStringList files_;
    QSet<QString> wantedFiles_;
    QString destination_;
    // The destination whose full disk the log told last.
    QString reportedFull_;
    QTimer* timer_;
    QThreadPool* pool_;
    int currentComputation_ = -1;
    // The import worker takes records while the main thread may still
    // change the table.
    mutable QMutex mutex_;
    QHash<QString, Record> precopied_;
    qint64 ceiling_ = kCeilingBytes;
    SpaceProbe spaceProbe_;
    SameVolumeTest sameVolume_;
};
