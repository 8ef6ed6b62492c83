#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

// Converts camera raw files to DNG, one after another, with an external
// converter program. The program runs from an argument list (no shell), and
// writes each DNG next to its source as <complete base name>.DNG.
//
// The location is either the converter's application bundle (a folder: the
// program is Contents/MacOS/Adobe DNG Converter inside it) or the converter
// program itself (for example a wrapper script). Its options are kept in the
// application's settings, group "DNGConverter", read at construction and
// written back at destruction.
//
// Main thread only; everything runs from the event loop.
class DNGConverter : public QObject
{
    Q_OBJECT

public:
    enum JPEGOption { JPEGNone = 0, JPEGMedium = 1, JPEGFull = 2 };
    Q_ENUM(JPEGOption)

    // A converter that prints nothing and does not finish within this time
    // is stopped, and its file fails.
    static constexpr int kDefaultTimeoutMs = 10 * 60 * 1000;

    explicit DNGConverter(QObject* parent = nullptr);
    ~DNGConverter() override;

    QString path() const { return m_path; }
    // The location exists (a bundle folder, or the program itself).
    bool installationFound() const;
    bool embedOriginalRAWFile() const { return m_embed; }
    bool lossyCompression() const { return m_lossy; }
    bool fastLoadData() const { return m_fastLoad; }
    JPEGOption jpegOption() const { return m_jpegOption; }
    bool isBusy() const { return m_busy; }

    // The program a run starts, and the arguments for one source.
    QString program() const;
    QStringList arguments(const QString& sourcePath) const;
    // The DNG a source converts to: its folder, its complete base name, ".DNG".
    static QString outputPathFor(const QString& sourcePath);

    void setTimeoutMs(int milliseconds) { m_timeoutMs = milliseconds; }

signals:
    void pathChanged(QString path, bool installationFound);
    void embedOriginalRAWFileChanged(bool embedOriginalRAWFile);
    void lossyCompressionChanged(bool lossyCompression);
    void fastLoadDataChanged(bool fastLoadData);
    void jpegOptionChanged(DNGConverter::JPEGOption jpegOption);
    void converted(QString fromFilePath, QString toFilePath);
    void failed(QString filePath, QString reason);
    void done(bool wasCancelled);

public slots:
    void setPath(QString path);
    void setEmbedOriginalRAWFile(bool embed);
    void setLossyCompression(bool lossy);
    void setFastLoadData(bool fastLoad);
    void setJPEGOption(DNGConverter::JPEGOption option);
    // Starts a run over the files, in locale-aware order, once control is back
    // in the event loop. Nothing starts (false, no signal) for an empty list or
    // while a run is going; with no converter installed nothing starts either,
    // and false comes back with the log line "DNGConverter: not available".
    bool convert(QStringList filePaths);
    // Stops the run after the file being converted, which still reports its
    // result; done(true) follows unless that file was the last.
    void cancel();

private slots:
    void onErrorOccurred(QProcess::ProcessError error);
    void onFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onTimeout();

private:
    void startNext();
    void finishFile();
    void endRun(bool cancelled);
    QString readProcessOutput() const;

    QString m_path;
    bool m_embed = false;
    bool m_lossy = false;
    bool m_fastLoad = false;
    JPEGOption m_jpegOption = JPEGMedium;
    int m_timeoutMs = kDefaultTimeoutMs;

    bool m_busy = false;
    bool m_cancel = false;
    QStringList m_queue;
    QString m_current;
    QProcess* m_process = nullptr;
    // Why a converter this object stopped failed; empty otherwise.
    QString m_killReason;
    QTimer m_timer;
};
