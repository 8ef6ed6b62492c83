/*
 * Installs the crash writer for this run and looks after the records of earlier ones. The
 * constructor opens the settings before startWriter, because the annotations given to the writer
 * quote lists stored there. storedReports is the one reader of the report folder: history,
 * clearing and pruning work from its list, so a record it skips is neither shown nor deleted.
 * m_database stays empty until both the folder and the writer are in place, and while it is empty
 * the list is empty too.
 */
#include "CrashHandler.h"

#include "CrashReportWriter.h"
#include "LogToConsole.h"
#include "OwnFile.h"
#include "PlatformHelpers.h"
#include "ProductFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUuid>

#include <algorithm>

namespace {

// Set once the constructor has returned, so instance gives null to code running inside it. The
// destructor clears it as well, for the case that a parent deletes the object.
CrashHandler* g_instance = nullptr;

const QString kUploadKey = QStringLiteral("upload");
const QString kEnabledGPUsKey = QStringLiteral("enabledGPUs");
const QString kOtherGPUsKey = QStringLiteral("otherGPUs");

// Records are small; anything larger is not one of ours.
constexpr qint64 kLargestRecord = 64 * 1024;

// A report's name is the uuid made at the start of its run: nothing else in
// the folder is ever read or deleted.
bool isReportName(const QString& name)
{
    return !QUuid::fromString(name).isNull();
}

QDateTime fromStoredSeconds(qint64 seconds)
{
    // Only the low 32 bits count, read as unsigned: 4294967295 is kept, and 4294967296 comes out
    // as 0, the epoch.
    return QDateTime::fromSecsSinceEpoch(qint64(quint32(seconds)), Qt::LocalTime);
}

QString referenceFrom(const QString& response)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(response.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QString();
    const QJsonValue id = document.object().value(QStringLiteral("crash_id"));
    // JSON numbers are doubles; going through an integer prints 1234567 in full instead of as
    // "1.23457e+06".
    if (id.isDouble())
        return QString::number(qint64(id.toDouble()));
    if (id.isString())
        return id.toString();
    return QString();
}

} // namespace

// One ".json" record as read from the folder. The uuid is also the base name of both files of the
// report, and the times are seconds since the epoch.
struct CrashHandler::StoredReport {
    QString uuid;
    qint64 created = 0;
    bool uploaded = false;
    qint64 lastAttempt = 0;
    QString response;
};

CrashHandler* CrashHandler::create(QObject* parent)
{
    if (g_instance)
        return nullptr;
    g_instance = new CrashHandler(parent);
    return g_instance;
}

void CrashHandler::destroy()
{
    delete g_instance;
    g_instance = nullptr;
}

CrashHandler* CrashHandler::instance()
{
    return g_instance;
}

CrashHandler::CrashHandler(QObject* parent)
    : QObject(parent),
      m_dataFolder(defaultProductDataFolder()),
      m_settings(std::make_unique<QSettings>(m_dataFolder + QStringLiteral("CrashHandler.ini"), QSettings::IniFormat))
{
    // The object name doubles as the settings group, so it has to be set before beginGroup; under
    // another name the stored values would not be found.
    setObjectName(QStringLiteral("CrashHandler"));
    m_settings->beginGroup(objectName());
    startWriter();
}

CrashHandler::~CrashHandler()
{
    // The writer stays installed: a crash while the program winds down is
    // still reported.
    if (g_instance == this)
        g_instance = nullptr;
}

void CrashHandler::startWriter()
{
    const QString folder = m_dataFolder + QStringLiteral("crashpad");
    if (!QDir().mkpath(folder)) {
        LogToConsole(QStringLiteral("CrashHandler: cannot make %1; crashes of this run are not reported").arg(folder));
        return;
    }
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!CrashReportWriter::install(QFile::encodeName(folder).toStdString(), name.toStdString(),
                                    annotations().toStdString())) {
        LogToConsole(QStringLiteral("CrashHandler: cannot report crashes into %1").arg(folder));
        return;
    }
    // Set only after the writer is installed: a run that cannot report crashes lists no history
    // and prunes nothing.
    m_database = folder;
    QTimer::singleShot(0, this, &CrashHandler::prepareDatabase);
}

// Built once, when the writer is installed. Device lists that setGPUs stores later in the run
// therefore appear only in the reports of later runs.
QString CrashHandler::annotations() const
{
    QJsonObject lists;
    lists.insert(kEnabledGPUsKey, QJsonArray::fromStringList(m_settings->value(kEnabledGPUsKey).toStringList()));
    lists.insert(QStringLiteral("hardware"), hardwareDescription());
    lists.insert(kOtherGPUsKey, QJsonArray::fromStringList(m_settings->value(kOtherGPUsKey).toStringList()));
    const QString build = productBuildNumber();
    QString text;
    text += QStringLiteral("format: text\n");
    text += QStringLiteral("database: %1\n").arg(build);
    text += QStringLiteral("product: Lumivane-X\n");
    text += QStringLiteral("version: %1-linux-aoff\n").arg(build);
    // Comes last because the indented JSON spans several lines, while each entry above takes one.
    text += QStringLiteral("list_annotations: ") + QString::fromUtf8(QJsonDocument(lists).toJson(QJsonDocument::Indented));
    return text;
}

QList<CrashHandler::StoredReport> CrashHandler::storedReports() const
{
    QList<StoredReport> reports;
    // Without this check an empty path would make QDir list the current directory.
    if (m_database.isEmpty())
        return reports;
    const QFileInfoList files = QDir(m_database).entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo& info : files) {
        if (!isReportName(info.completeBaseName()) || info.size() > kLargestRecord)
            continue;
        QFile file(info.filePath());
        if (!OwnFile::open(file, QIODevice::ReadOnly))
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        const QJsonObject object = document.object();
        const QJsonValue created = object.value(QStringLiteral("created"));
        // The uuid inside must equal the file's name, so a record copied under another uuid is
        // passed over. The creation time must be a number because sorting and pruning depend on
        // it.
        if (!document.isObject() || object.value(QStringLiteral("uuid")).toString() != info.completeBaseName() ||
            !created.isDouble()) {
            LogToConsole(QStringLiteral("CrashHandler: skipped the unreadable record %1").arg(info.fileName()));
            continue;
        }
        StoredReport report;
        report.uuid = info.completeBaseName();
        report.created = qint64(created.toDouble());
        // Absent fields read as false, 0 and empty text, so a record with just its uuid and
        // creation time is complete enough.
        report.uploaded = object.value(QStringLiteral("uploaded")).toBool();
        report.lastAttempt = qint64(object.value(QStringLiteral("lastAttempt")).toDouble());
        report.response = object.value(QStringLiteral("response")).toString();
        reports.append(report);
    }
    // prepareDatabase relies on this newest-first order. Reports made in the same second keep the
    // order of the folder listing.
    std::stable_sort(reports.begin(), reports.end(),
                     [](const StoredReport& a, const StoredReport& b) { return a.created > b.created; });
    return reports;
}

void CrashHandler::deleteReport(const QString& uuid)
{
    QDir folder(m_database);
    // The record goes last: if the deletion stops halfway, it still lists the report for a later
    // try. A ".crash" file left alone would never be listed.
    folder.remove(uuid + QStringLiteral(".crash"));
    folder.remove(uuid + QStringLiteral(".json"));
}

void CrashHandler::prepareDatabase()
{
    if (m_database.isEmpty())
        return;
    QList<StoredReport> reports = storedReports();
    // The last entry is the oldest, so with 32 reports the two oldest go.
    while (reports.size() > kKeptReports)
        deleteReport(reports.takeLast().uuid);
    // With the clock at 10000000 the cut-off is 7408000; a report made exactly then stays.
    const qint64 cutOff = QDateTime::currentSecsSinceEpoch() - kKeptSeconds;
    for (const StoredReport& report : reports)
        if (report.created < cutOff)
            deleteReport(report.uuid);
    if (uploadEnabled())
        LogToConsole(QStringLiteral("CrashHandler: reports stay on this computer; there is no service to upload to"));
}

QList<CrashRecord> CrashHandler::crashHistory() const
{
    QList<CrashRecord> history;
    for (const StoredReport& report : storedReports()) {
        CrashRecord record;
        record.referenceNumber = referenceFrom(report.response);
        record.crashTime = fromStoredSeconds(report.created);
        // Without an upload the last attempt is ignored and the upload time stays invalid.
        if (report.uploaded)
            record.uploadTime = fromStoredSeconds(report.lastAttempt);
        history.append(record);
    }
    return history;
}

void CrashHandler::clearHistory()
{
    for (const StoredReport& report : storedReports())
        deleteReport(report.uuid);
}

bool CrashHandler::uploadEnabled() const
{
    return m_settings->value(kUploadKey, false).toBool();
}

void CrashHandler::setUploadEnabled(bool enabled)
{
    // An absent setting counts as false, so switching off what was never on writes nothing.
    if (uploadEnabled() == enabled)
        return;
    m_settings->setValue(kUploadKey, enabled);
    m_settings->sync();
}

void CrashHandler::setGPUs(const QStringList& enabled, const QStringList& other)
{
    // The order counts: the same devices listed differently are stored again.
    if (m_settings->value(kEnabledGPUsKey).toStringList() == enabled &&
        m_settings->value(kOtherGPUsKey).toStringList() == other)
        return;
    m_settings->setValue(kEnabledGPUsKey, enabled);
    m_settings->setValue(kOtherGPUsKey, other);
    // Written out now, so that a crash later in this run does not lose the lists.
    m_settings->sync();
}
