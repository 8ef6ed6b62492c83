#pragma once

#include "BatchSpecification.h"
#include "ImportReport.h"
#include "ImageSaveOptions.h"
#include "MediaList.h"
#include "MediaParams.h"
#include "RepeatedReasons.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class Exporter;
class ImageMediaItem;
class Importer;

// One run of batch mode ("-bulk="): every image of the input with every
// "*.r1o" preset of the preset folder, in folder order, exported through the
// exporter into the output folder. One job renders at a time: once its image
// goes to the writer, the next job of another input file starts beside that
// write (at most one write beside the render); otherwise each finished export
// brings the next job. Standard error gets one line for every input file
// that was skipped or failed, with its reason, and a summary at the end;
// `finished` then carries the exit code of the outcome. Main thread only.
class BatchRun : public QObject
{
    Q_OBJECT

public:
    // Exit codes beside the program's others (StandaloneHostApplication).
    static constexpr int kSkippedOrFailedExitCode = 5;
    static constexpr int kInterruptedExitCode = 6;

    BatchRun(std::shared_ptr<Importer> importer, std::shared_ptr<Exporter> exporter, QObject* parent = nullptr);
    ~BatchRun() override;

    // Checks the request and starts reading the input on a worker, so that
    // this thread answers signals all along; once read, loads the presets
    // and hands the first job to the exporter. False, with the reason in
    // *error, when the batch cannot start; a reason found once the input is
    // read comes with cannotStart. Either way nothing was exported, and an
    // output folder it made is gone again. Input files of types the program
    // does not read are reported as skipped (and a batch of nothing else
    // ends at once).
    bool start(const BatchSpecification& spec, QString* error);

    bool isRunning() const { return running_; }

    // SIGTERM or SIGINT: the reading of the input stops (the worker after the
    // few paths it is at), the render in hand is cancelled, a file already
    // being written is completed (a writer never leaves half a file), and the
    // batch ends with its summary and kInterruptedExitCode. A second signal
    // changes nothing.
    void interrupt(int signalNumber);

    // The counts of the summary: files written; input files skipped (never
    // rendered) and failed (an output could not be made).
    int writtenCount() const { return written_; }
    int skippedCount() const { return skipped_.size(); }
    int failedCount() const { return failed_.size(); }

signals:
    void finished(int exitCode);
    // The input was read but the batch cannot run (no images, an unreadable
    // input, a preset that cannot be read); nothing was exported.
    void cannotStart(const QString& reason);

private:
    struct Job
    {
        QString input;
        QString preset;
        QString output;
        QString written;
        // Why its writer made no file; empty when it did, or never wrote.
        QString failure;
        // Its image went to the writer.
        bool rendered = false;
        // Its render came back without an image.
        bool renderFailed = false;
        // Why, in the render's own words; empty when it gave none.
        QString renderCause;
        QElapsedTimer timer;
    };

    // What the batch does with an input file when its turn comes.
    enum class Turn
    {
        Render,
        // Skipped or unreadable already: nothing more is said of it.
        PassedOver,
        Video,
        Invalid,
    };

    bool prepareOutputFolder(QString* error);
    void onInputRead(const ImportReport& report);
    bool loadPresets(const QString& folder, QString* error);
    void removeMadeFolders();
    void advance();
    void settleJob(const Job& job);
    Turn turnOf(const std::shared_ptr<ImageMediaItem>& item) const;
    // alongside: the job joins the export run under way; false then leaves
    // it, untouched, to the batch's own turn.
    bool startJob(const std::shared_ptr<ImageMediaItem>& item, bool alongside);
    // Starts the next job beside the writes under way when it may.
    void startAhead();
    // The next file after current the batch will render is decoded while
    // the current one renders.
    void decodeNextFileAhead(const QString& current);
    void decodeAheadBesideTheRender();
    void onRenderDelivered(const QString& plannedPath, bool rendered, const QString& renderCause);
    void onWriteFinished(const QString& readPath, const QString& writePath, bool written, const QString& failure);
    void reportSkipped(const QString& path, const QString& reason);
    void reportFailed(const QString& path, const QString& reason);
    void finishWhenIdle();
    void end();
    int jobsLeft() const;

    std::shared_ptr<Importer> importer_;
    std::shared_ptr<Exporter> exporter_;
    BatchSpecification spec_;
    QString outputFolder_;
    QStringList madeFolders_;
    QList<QPair<QString, MediaParams>> presets_;
    MediaList items_;
    ImageSaveOptions exportSettings_;
    int itemIndex_ = 0;
    int presetIndex_ = 0;
    int sequence_ = 1;
    // Jobs started and not yet settled, in the order they started.
    QList<Job> jobs_;
    int written_ = 0;
    QSet<QString> skipped_;
    QSet<QString> failed_;
    // The terminal names every file skipped or failed; the log the first
    // ones of each reason and how many followed.
    RepeatedReasons loggedReasons_{QStringLiteral("input files")};
    // Folders of the input that could not be listed.
    int unreadableFolders_ = 0;
    // Inputs whose render failed for what is in the file: their other
    // presets are not tried.
    QSet<QString> unreadable_;
    bool running_ = false;
    // The input is being read on a worker.
    bool reading_ = false;
    bool ending_ = false;
    int interruptedBy_ = 0;
    bool interruptedReading_ = false;
    QElapsedTimer idleWait_;
};
