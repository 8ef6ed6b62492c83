#include "Analytics.h"

#include "CheckedSaveFile.h"
#include "LocalUsageRecorder.h"
#include "LogToConsole.h"
#include "OwnFile.h"
#include "ProductFolders.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <array>
#include <atomic>

namespace {

const char kProductName[] = "Lumivane";
// The recorder is our own and local: no product number at a service, no
// server and no service key.
const char kProductId[] = "0000000000";
const char kEdition[] = "Linux";
constexpr int kSummaryDelayMs = 5000;

// The instance pointer and the reports that came while there was none,
// folded as the object folds them (extensions, makes, models, lenses, each
// value once): a run without the object, or a long scan before it, holds a
// few texts rather than four for every file read. The pointer is read under
// the mutex too: metadata readers post from their own threads while the
// main window may be destroying the object.
QMutex stateMutex;
Analytics *theInstance = nullptr;
std::array<QSet<QString>, 4> pendingReports;
// Counts the instances made and gone, so that a reader thread can tell that
// the object its last report went to is still the one there.
std::atomic<quint64> instanceGeneration{0};

// The last metadata report a thread posted, and to which instance.
struct LastReport
{
    quint64 generation = ~quint64(0);
    QString extension;
    QString cameraMake;
    QString cameraModel;
    QString lensName;

    bool matches(quint64 now, const QString &e, const QString &make, const QString &model, const QString &lens) const
    {
        return generation == now && extension == e && cameraMake == make && cameraModel == model && lensName == lens;
    }
};

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString fromUtf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

void insertNonEmpty(QSet<QString> &set, const QString &value)
{
    if (!value.isEmpty())
        set.insert(value);
}

QJsonArray toArray(const QSet<QString> &set)
{
    QJsonArray array;
    for (const QString &value : set)
        array.append(value);
    return array;
}

} // namespace

Analytics::Analytics()
{
    setObjectName(QStringLiteral("Analytics"));
    m_recorder = ruiCreateInstance(true);
}

Analytics::~Analytics()
{
    writeSummary();
    ruiDestroyInstance(m_recorder);
    m_recorder = nullptr;
}

Analytics *Analytics::create()
{
    QMutexLocker locker(&stateMutex);
    if (theInstance)
        return nullptr;
    theInstance = new Analytics;
    ++instanceGeneration;
    return theInstance;
}

Analytics *Analytics::instance()
{
    QMutexLocker locker(&stateMutex);
    return theInstance;
}

bool Analytics::isStarted()
{
    Analytics *analytics = instance();
    return analytics && analytics->m_started;
}

void Analytics::startInstance(QObject *context, bool optOut, const QString &systemDiagnostics)
{
    Analytics *analytics = instance();
    if (!analytics)
        return;
    analytics->startup(context, optOut, systemDiagnostics);
    QMutexLocker locker(&stateMutex);
    analytics->m_extensions.unite(pendingReports[0]);
    analytics->m_cameraMakes.unite(pendingReports[1]);
    analytics->m_cameraModels.unite(pendingReports[2]);
    analytics->m_lensNames.unite(pendingReports[3]);
    for (QSet<QString> &texts : pendingReports)
        texts.clear();
}

void Analytics::disableIfNotStarted()
{
    Analytics *analytics = instance();
    if (analytics && !analytics->m_started)
        analytics->m_trackingEnabled = false;
}

void Analytics::stopInstance()
{
    Analytics *analytics = instance();
    if (!analytics || !analytics->m_trackingEnabled || !analytics->m_started)
        return;
    goodStatus(QStringLiteral("ruiStopSDK"), ruiStopSDK(analytics->m_recorder, 10), QString());
    analytics->m_started = false;
}

void Analytics::destroyInstance()
{
    Analytics *analytics = nullptr;
    {
        QMutexLocker locker(&stateMutex);
        analytics = theInstance;
        theInstance = nullptr;
        ++instanceGeneration;
    }
    delete analytics;
}

void Analytics::postMetadataParsed(const QString &extension, const QString &cameraMake,
                                   const QString &cameraModel, const QString &lensName)
{
    // The files of a folder mostly name one camera and lens: a report the
    // thread already posted to this very instance (or to the pending sets)
    // adds nothing to the sets, and is not posted again.
    thread_local LastReport last;
    if (last.matches(instanceGeneration.load(), extension, cameraMake, cameraModel, lensName))
        return;
    QMutexLocker locker(&stateMutex);
    last = LastReport{instanceGeneration.load(), extension, cameraMake, cameraModel, lensName};
    if (!theInstance) {
        insertNonEmpty(pendingReports[0], extension);
        insertNonEmpty(pendingReports[1], cameraMake);
        insertNonEmpty(pendingReports[2], cameraModel);
        insertNonEmpty(pendingReports[3], lensName);
        return;
    }
    // Queued on the object, so the sets are only touched on its thread; a
    // call still queued when the object goes is dropped with it.
    QMetaObject::invokeMethod(theInstance, "reportMetadataParsed", Qt::QueuedConnection, Q_ARG(QString, extension),
                              Q_ARG(QString, cameraMake), Q_ARG(QString, cameraModel), Q_ARG(QString, lensName));
}

int Analytics::pendingTextCount()
{
    QMutexLocker locker(&stateMutex);
    int count = 0;
    for (const QSet<QString> &texts : pendingReports)
        count += texts.size();
    return count;
}

bool Analytics::startup(QObject *context, bool optOut, const QString &systemDiagnostics)
{
    LogToConsole(QStringLiteral("Analytics::startup"));
    m_context = context;
    if (!context)
        return false;
    const QString configPath = defaultProductDataFolder();
    const QString productName = QString::fromLatin1(kProductName);
    const char *sdkVersion = nullptr;
    goodStatus(QStringLiteral("ruiGetSDKVersion"), ruiGetSDKVersion(m_recorder, &sdkVersion), QString());
    LogToConsole(QStringLiteral("Analytics::startup sdkVersion: '%1', productName: '%2', optOut: '%3', configPath: '%4'")
                     .arg(fromUtf8(sdkVersion), productName, boolText(optOut), configPath));
    if (!goodStatus(QStringLiteral("ruiCreateConfig"),
                    ruiCreateConfig(m_recorder, configPath.toUtf8().constData(), kProductId, kProductName, "", 1, "",
                                    false, true),
                    QString()))
        return false;
    // The recorder appends only to a file of the user's own: a link or
    // another user's file in its place is set aside, so the events go on in
    // a new file of the user's (and the window tells of it).
    if (!optOut)
        OwnFile::setAsideIfForeign(configPath + QStringLiteral("UsageEvents.jsonl"));
    const char *clientId = nullptr;
    goodStatus(QStringLiteral("ruiGetClientID"), ruiGetClientID(m_recorder, &clientId), QString());
    LogToConsole(QStringLiteral("Analytics::startup clientID: '%1'").arg(fromUtf8(clientId)));
    if (optOut)
        goodStatus(QStringLiteral("ruiOptOut"), ruiOptOut(m_recorder), QString());
    // The product's version in the recorder's two parts: "7.2.0" and "25".
    const QStringList parts = productBuildNumber().split(QLatin1Char('.'));
    const QString version = QStringList(parts.mid(0, 3)).join(QLatin1Char('.'));
    const QString build = parts.value(3);
    if (!goodStatus(QStringLiteral("ruiSetProductData"),
                    ruiSetProductData(m_recorder, kEdition, QLocale().name().toUtf8().constData(),
                                      version.toUtf8().constData(), build.toUtf8().constData()),
                    QString()))
        return false;
    if (!goodStatus(QStringLiteral("ruiStartSDK"), ruiStartSDK(m_recorder), QString()))
        return false;
    const int state = ruiGetState(m_recorder);
    LogToConsole(QStringLiteral("Analytics::startup state: ") + stateText(state));
    const bool theirs = state == 14;
    m_optedOut = optOut;
    if (optOut != theirs) {
        // Whoever says no wins.
        m_optedOut = true;
        LogToConsole(QStringLiteral("Analytics startup: optOut mismatch: (ours: %1, theirs: %2)")
                         .arg(boolText(optOut), boolText(theirs)));
    }
    m_systemDiagnostics = systemDiagnostics;
    if (!m_optedOut)
        QTimer::singleShot(kSummaryDelayMs, this, &Analytics::uploadMetadata);
    m_started = true;
    return true;
}

void Analytics::track(const QString &category, const QString &name)
{
    if (Analytics *analytics = instance())
        analytics->trackEvent(category, name);
}

void Analytics::trackEvent(const QString &category, const QString &name)
{
    if (!m_trackingEnabled)
        return;
    goodStatus(QStringLiteral("ruiTrackEvent"),
               ruiTrackEvent(m_recorder, category.toUtf8().constData(), name.toUtf8().constData(), nullptr), category);
    emit eventTracked(category, name);
}

void Analytics::trackEventNumeric(const QString &category, const QString &name, double value)
{
    if (!m_trackingEnabled)
        return;
    goodStatus(QStringLiteral("ruiTrackEventNumeric"),
               ruiTrackEventNumeric(m_recorder, category.toUtf8().constData(), name.toUtf8().constData(), value,
                                    nullptr),
               category);
    emit eventTracked(category, name);
}

void Analytics::trackEventText(const QString &category, const QString &name, const QString &text)
{
    if (!m_trackingEnabled)
        return;
    goodStatus(QStringLiteral("ruiTrackEventText"),
               ruiTrackEventText(m_recorder, category.toUtf8().constData(), name.toUtf8().constData(),
                                 text.toUtf8().constData(), nullptr),
               category);
    emit eventTracked(category, name);
}

void Analytics::setCustomProperty(int index, const QString &value)
{
    goodStatus(QStringLiteral("ruiSetCustomProperty"),
               ruiSetCustomProperty(m_recorder, index, value.toUtf8().constData()), QString());
}

void Analytics::stateDescription(QString &description) const
{
    description = stateText(ruiGetState(m_recorder));
}

bool Analytics::sync(QString &message)
{
    const int status = ruiSync(m_recorder, 1);
    if (goodStatus(QStringLiteral("ruiSync"), status, QString())) {
        message = QStringLiteral("Synced");
        return true;
    }
    message = QStringLiteral("API Error: ") + QString::number(status);
    return false;
}

bool Analytics::checkForReachOut(int &count, QString &message)
{
    count = -1;
    message.clear();
    char *text = nullptr;
    int returned = -1;
    int type = 0;
    const int status = ruiCheckForReachOut(m_recorder, &text, &returned, &type);
    const bool good = goodStatus(QStringLiteral("ruiCheckForReachOut"), status, QString());
    if (good) {
        count = returned;
        if (count > 0)
            message = fromUtf8(text);
    } else {
        message = QStringLiteral("API Error: ") + QString::number(status);
    }
    ruiFree(text);
    return good;
}

QString Analytics::stateText(int state)
{
    switch (state) {
    case -999:
        return QStringLiteral("Irrecoverable internal fatal error.  No further API calls should be made.");
    case 0:
        return QStringLiteral("Instance successfully created (ruiCreateInstance()) but not yet successfully "
                              "configured (ruiCreateConfig()).");
    case 1:
        return QStringLiteral("Successfully configured (ruiCreateConfig()) and not yet started (ruiStartSDK()).  "
                              "Will be normal start.");
    case 2:
        return QStringLiteral("Successfully configured (ruiCreateConfig()) and not yet started (ruiStartSDK()).  "
                              "Will be a New Registration start.");
    case 3:
        return QStringLiteral("Running (ruiStartSDK()) with New Registration in progress, not yet completed.");
    case 4:
        return QStringLiteral("Running (ruiStartSDK()) with no need for New Registration or with successfully "
                              "completed New Registration.");
    case 5:
    case 6:
    case 7:
        return QStringLiteral("Aborted run (ruiStartSDK()) due to failed New Registration (ruiCreateConfig()).");
    case 9:
        return QStringLiteral("Instance has been instructed by RUI Server to back-off.  Will return to Running "
                              "once back-off cleared.");
    case 10:
        return QStringLiteral("Instance has been instructed by RUI Server to disable.  This is permanent, "
                              "irrecoverable state.");
    case 11:
        return QStringLiteral("Stop in progress (ruiStopSDK()).  Stopping non-Sync-related threads.");
    case 12:
        return QStringLiteral("Stop in progress (ruiStopSDK()).  Stopping Sync-related threads.");
    case 13:
        return QStringLiteral("Stop completed (ruiStopSDK()).");
    case 14:
        return QStringLiteral("Instance has been instructed by client to opt out.");
    default:
        return QString();
    }
}

bool Analytics::goodStatus(const QString &function, int status, const QString &detail)
{
    if (status == ruiStatusOk || status == ruiStatusAlready)
        return true;
    QString line = QStringLiteral("Analytics::goodStatus error: %1 returned %2").arg(function).arg(status);
    if (!detail.isEmpty())
        line += QStringLiteral(" (%1)").arg(detail);
    LogToConsole(line);
    return false;
}

QString Analytics::summaryFilePath()
{
    return defaultProductDataFolder() + QStringLiteral("Analytics.json");
}

void Analytics::reportMetadataParsed(const QString &extension, const QString &cameraMake,
                                     const QString &cameraModel, const QString &lensName)
{
    insertNonEmpty(m_extensions, extension);
    insertNonEmpty(m_cameraMakes, cameraMake);
    insertNonEmpty(m_cameraModels, cameraModel);
    insertNonEmpty(m_lensNames, lensName);
}

void Analytics::uploadMetadata()
{
    const QString path = summaryFilePath();
    QFile file(path);
    if (!OwnFile::openOrSetAside(file, QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    // Gone before it is looked at: a summary that breaks the parser is not
    // read again at every start.
    QFile::remove(path);
    QJsonParseError error{};
    QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return;
    trackEventText(QStringLiteral("MetadataAnalytics"), QStringLiteral("Parse"), QString::fromUtf8(bytes.constData()));
}

void Analytics::writeSummary() const
{
    // Only a run the user agreed to and that started leaves a summary.
    if (m_optedOut)
        return;
    if (m_extensions.isEmpty() && m_cameraMakes.isEmpty() && m_cameraModels.isEmpty() && m_lensNames.isEmpty())
        return;
    QJsonObject summary;
    summary[QStringLiteral("extensions")] = toArray(m_extensions);
    summary[QStringLiteral("cameraMakes")] = toArray(m_cameraMakes);
    summary[QStringLiteral("cameraModels")] = toArray(m_cameraModels);
    summary[QStringLiteral("lensNames")] = toArray(m_lensNames);
    summary[QStringLiteral("systemDiagnostics")] = m_systemDiagnostics;
    CheckedSaveFile file(summaryFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(summary).toJson(QJsonDocument::Compact));
    if (!file.commit())
        LogToConsole(QStringLiteral("Analytics: the run's summary could not be written to %1").arg(file.fileName()));
}
