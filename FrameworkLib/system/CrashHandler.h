#pragma once

#include "CrashRecord.h"

#include <QList>
#include <QObject>
#include <QSettings>
#include <QStringList>

#include <memory>

// The program's crash reporting: made at the very start of main, before the
// application object, it installs the fatal-signal writer with this run's
// report name and annotations, and keeps the history of earlier reports in
// the folder "crashpad" of the product data folder (a ".crash" report and a
// ".json" record each). Its own settings are in "CrashHandler.ini" beside
// that folder.
//
// Reports stay on this computer: there is no collection service, so the
// "upload" setting is kept for the dialog but nothing is ever sent.
class CrashHandler : public QObject
{
    Q_OBJECT
public:
    // The one instance; null (and nothing changed) when there already is one.
    static CrashHandler* create(QObject* parent = nullptr);
    static void destroy();
    static CrashHandler* instance();

    ~CrashHandler() override;

    // Newest first. Records that cannot be read are left out.
    QList<CrashRecord> crashHistory() const;
    // Deletes every stored report.
    void clearHistory();

    // "upload", false when absent: with nowhere to send to, reports are
    // not uploaded unless the user asks.
    bool uploadEnabled() const;
    void setUploadEnabled(bool enabled);
    // The compute devices of the last evaluation, for the reports of later
    // runs.
    void setGPUs(const QStringList& enabled, const QStringList& other);

    // The report folder ("<data folder>crashpad"); empty when it could not
    // be made.
    QString databaseFolder() const { return m_database; }

    // Keeps the 30 newest reports younger than 30 days. Run once from the
    // event loop's first pass.
    static constexpr int kKeptReports = 30;
    static constexpr qint64 kKeptSeconds = 2592000;

public slots:
    void prepareDatabase();

private:
    explicit CrashHandler(QObject* parent);
    void startWriter();
    QString annotations() const;

    struct StoredReport;
    QList<StoredReport> storedReports() const;
    void deleteReport(const QString& uuid);

    QString m_dataFolder;
    std::unique_ptr<QSettings> m_settings;
    QString m_database;
};
