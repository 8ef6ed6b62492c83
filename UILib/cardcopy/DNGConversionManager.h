#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class DNGConverter;
class MediaLock;
class NotificationManager;
class ProgressNotification;

// Supervises runs of the external DNG converter: a progress notice with a
// cancel button, the catalog scanner held away from every source folder
// while the new files appear, each converted file scanned at once, and a
// summary of successes, failures or the cancel at the end. Requests that
// arrive during a run wait their turn; none is dropped. Main thread.
class DNGConversionManager : public QObject
{
    Q_OBJECT

public:
    // Asked when the converter is not configured; true for "Configure".
    using MissingConverterPrompt = std::function<bool()>;
    // Opens the converter's preferences.
    using ConfigureHandler = std::function<void()>;
    // Hands a converted file to the catalog scanner.
    using ScanHandler = std::function<void(const QString& path)>;
    // Holds the scanner away from a folder; null when it could not.
    using FolderLocker = std::function<MediaLock*(const QString& folder, QObject* parent)>;

    static constexpr int kLockTimeoutMs = 10000;

    DNGConversionManager(DNGConverter* converter, NotificationManager* notifications, QObject* parent = nullptr);
    ~DNGConversionManager() override;

    DNGConverter* converter() const { return converter_; }
    bool isConverting() const { return progress_ != nullptr; }
    int queuedRunCount() const { return queue_.size(); }

    void setMissingConverterPrompt(MissingConverterPrompt prompt) { prompt_ = std::move(prompt); }
    void setConfigureHandler(ConfigureHandler handler) { configure_ = std::move(handler); }
    void setScanHandler(ScanHandler handler) { scan_ = std::move(handler); }
    void setFolderLocker(FolderLocker locker) { locker_ = std::move(locker); }

    // The texts of the end of a run.
    static QString summaryText(int total, const QStringList& failures);

signals:
    // One pair a run, with the same name; a manager that goes during a run
    // ends it.
    void operationBegan(QString operation);
    void operationEnded(QString operation);

public slots:
    void convert(QStringList filePaths);

private slots:
    void onConverted(QString fromFilePath, QString toFilePath);
    void onFailed(QString filePath, QString reason);
    void onDone(bool wasCancelled);

private:
    void startRun(const QStringList& filePaths);
    void advance();
    void releaseLocks();

    DNGConverter* converter_;
    NotificationManager* notifications_;
    ProgressNotification* progress_ = nullptr;
    QStringList failures_;
    QStringList lockFailures_;
    int total_ = -1;
    int processed_ = -1;
    QList<MediaLock*> locks_;
    QList<QStringList> queue_;
    MissingConverterPrompt prompt_;
    ConfigureHandler configure_;
    ScanHandler scan_;
    FolderLocker locker_;
};
