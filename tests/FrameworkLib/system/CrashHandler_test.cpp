// Crash reporting over a real product data folder: processes that die leave
// one report each, which the next run lists; the history keeps the 30
// newest of the last 30 days.
#include "CrashHandler.h"
#include "ProductFolders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Each test starts from an empty report folder and settings file in the
// test home's product data folder.
class CrashHandlerTest : public ::testing::Test
{
protected:
    // Clearing before each test as well as after it means a run that was killed halfway leaves no
    // reports for the next one to count.
    void SetUp() override { clear(); }
    void TearDown() override
    {
        // The handler goes before its folder does, so no live instance works on files being
        // removed. An instance left over would also make the next test's create() return null.
        CrashHandler::destroy();
        clear();
    }
    void clear()
    {
        // Removing a folder that does not exist counts as success in Qt, so this also works on a
        // first run. Tests therefore start with no report folder at all.
        QDir(reports()).removeRecursively();
        QFile::remove(defaultProductDataFolder() + QStringLiteral("CrashHandler.ini"));
    }

    QString reports() const { return defaultProductDataFolder() + QStringLiteral("crashpad"); }

    // A record as the writer leaves it, with the service's answer.
    QString addRecord(qint64 created, bool uploaded = false, qint64 lastAttempt = 0,
                      const QString& response = QString())
    {
        // mkpath creates missing parents and accepts an existing folder, so a test can add as many
        // records as it likes.
        QDir().mkpath(reports());
        // The same id names both files and fills the "uuid" field. It is returned so that a test
        // can later look for either file of the pair.
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QFile record(reports() + QLatin1Char('/') + uuid + QStringLiteral(".json"));
        EXPECT_TRUE(record.open(QIODevice::WriteOnly));
        // The answer is itself JSON kept inside a JSON string, so its quotes need escaping:
        // {"crash_id":12345} is stored as {\"crash_id\":12345}. Only quotes are handled, so
        // callers pass answers without backslashes or line breaks.
        QString escaped = response;
        escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        // Each arg() fills the lowest numbered marker left. The free text goes in last, so a
        // percent sign in it cannot be filled by a later value.
        record.write(QStringLiteral("{\"uuid\":\"%1\",\"created\":%2,\"uploaded\":%3,\"lastAttempt\":%4,"
                                    "\"response\":\"%5\"}")
                         .arg(uuid)
                         .arg(created)
                         .arg(uploaded ? QStringLiteral("true") : QStringLiteral("false"))
                         .arg(lastAttempt)
                         .arg(escaped)
                         .toUtf8());
        // An empty report is enough, as these tests look only at whether it exists. Both files are
        // flushed and closed by their destructors on return, before any handler reads them.
        QFile report(reports() + QLatin1Char('/') + uuid + QStringLiteral(".crash"));
        EXPECT_TRUE(report.open(QIODevice::WriteOnly));
        return uuid;
    }
};

// The child finds the same product data folder as this test process.
QProcessEnvironment childEnvironment()
{
    // An environment set on a QProcess replaces the inherited one entirely, so the child gets a
    // copy of this process's variables with one changed.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), userApplicationSupportFolder());
    return environment;
}

QString crashingProgram()
{
    // The helper program has to be built into the same directory as the test executable. If it is
    // not there, it does not start and the wait for it fails.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/FrameworkSystem_CrashingProgram");
}

// The crashes happen in child processes, since a fatal signal here would end the test run itself.
// This process then plays the next run and lists what the children left.
TEST_F(CrashHandlerTest, EachFatalSignalLeavesOneReportThatTheNextRunLists)
{
    struct Case {
        const char* how;
        int signal;
    };
    const Case cases[] = {{"segv", SIGSEGV}, {"abort", SIGABRT}};
    // Taken before the first child starts, this is the lower bound for both crash times. Whole
    // seconds are compared, so a crash within the same second still passes.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    for (const Case& c : cases) {
        QProcess program;
        program.setProcessEnvironment(childEnvironment());
        program.start(crashingProgram(), {QString::fromLatin1(c.how)});
        ASSERT_TRUE(program.waitForFinished(20000)) << c.how;
        // The process still dies of its own signal, not of ours.
        EXPECT_EQ(program.exitStatus(), QProcess::CrashExit) << c.how;
        const QStringList found = QDir(reports()).entryList({QStringLiteral("*.crash")}, QDir::Files);
        ASSERT_FALSE(found.isEmpty()) << c.how << " reported into " << program.readAllStandardOutput().constData();
        // The folder is not emptied between the cases, so the second pass also finds the first
        // one's report. One match among the files found is enough.
        bool sawSignal = false;
        for (const QString& name : found) {
            QFile report(reports() + QLatin1Char('/') + name);
            ASSERT_TRUE(report.open(QIODevice::ReadOnly));
            const QByteArray text = report.readAll();
            // The line break closes the number, so signal 6 is not taken for one that merely
            // begins with 6.
            if (text.startsWith("signal: " + QByteArray::number(c.signal) + "\n")) {
                sawSignal = true;
                EXPECT_TRUE(text.contains("\nstack:\n")) << text.constData();
                EXPECT_TRUE(text.contains("product: Lumivane-X\n"));
                EXPECT_TRUE(text.contains("version: 7.2.0.25-linux-aoff\n"));
                EXPECT_TRUE(text.contains("\"hardware\""));
            }
        }
        EXPECT_TRUE(sawSignal) << c.how;
    }
    // The control run: a normal exit must add no report, which the count of two below confirms.
    QProcess clean;
    clean.setProcessEnvironment(childEnvironment());
    clean.start(crashingProgram(), {QStringLiteral("clean")});
    ASSERT_TRUE(clean.waitForFinished(20000));
    EXPECT_EQ(clean.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(clean.exitCode(), 0);

    ASSERT_NE(CrashHandler::create(), nullptr);
    const QList<CrashRecord> history = CrashHandler::instance()->crashHistory();
    // This has to stop the test on failure, because the last check indexes both entries.
    ASSERT_EQ(history.size(), 2) << "one per crashed run, none for the clean one";
    for (const CrashRecord& record : history) {
        EXPECT_GE(record.crashTime.toSecsSinceEpoch(), before);
        EXPECT_LE(record.crashTime.toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch());
        EXPECT_FALSE(record.uploadTime.isValid());
        EXPECT_TRUE(record.referenceNumber.isEmpty());
    }
    // The list runs from newest to oldest. Equal times are allowed because both children may crash
    // within one second.
    EXPECT_GE(history[0].crashTime, history[1].crashTime);
}

TEST_F(CrashHandlerTest, TheNextStartKeepsTheThirtyNewestOfTheLastThirtyDays)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 day = 86400;
    // 29 recent ones an hour apart, one 29 days old, one 31 days old (kept by
    // count, dropped by age), and the oldest of 32, dropped by count.
    for (int i = 0; i < 29; ++i)
        addRecord(now - 3600 * (i + 1));
    // With the 29 recent records this makes exactly 30, and 29 days is within the age limit, so it
    // is the last one to survive.
    const QString twentyNineDays = addRecord(now - 29 * day);
    // This one is marked as sent, a minute after its crash. It is still expected to go: having
    // been uploaded does not keep a record.
    const QString thirtyOneDays = addRecord(now - 31 * day, true, now - 31 * day + 60);
    const QString oldest = addRecord(now - 40 * day);

    ASSERT_NE(CrashHandler::create(), nullptr);
    EXPECT_EQ(CrashHandler::instance()->crashHistory().size(), 32) << "listing deletes nothing";
    // The cleanup waits for the event loop. Until this call all 29 + 1 + 1 + 1 = 32 records are
    // still listed.
    QCoreApplication::processEvents();
    const QList<CrashRecord> history = CrashHandler::instance()->crashHistory();
    EXPECT_EQ(history.size(), 30);
    const QDir folder(reports());
    EXPECT_TRUE(folder.exists(twentyNineDays + QStringLiteral(".json")));
    EXPECT_FALSE(folder.exists(thirtyOneDays + QStringLiteral(".json")));
    // Both files of a pair must go, or reports would pile up with no record pointing to them.
    EXPECT_FALSE(folder.exists(thirtyOneDays + QStringLiteral(".crash")));
    EXPECT_FALSE(folder.exists(oldest + QStringLiteral(".json")));
    EXPECT_FALSE(folder.exists(oldest + QStringLiteral(".crash")));

    CrashHandler::instance()->clearHistory();
    EXPECT_TRUE(CrashHandler::instance()->crashHistory().isEmpty());
    EXPECT_TRUE(folder.entryList({QStringLiteral("*.json"), QStringLiteral("*.crash")}, QDir::Files).isEmpty());
}

TEST_F(CrashHandlerTest, ReferenceNumbersComeFromTheServicesAnswer)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The ages of 10, 20, 30 and 40 seconds fix the order of the list, so history[0] to history[3]
    // match these calls from top to bottom.
    addRecord(now - 10, true, now - 5, QStringLiteral("{\"crash_id\":12345}"));
    addRecord(now - 20, true, now - 15, QStringLiteral("{\"crash_id\":\"LV-77\"}"));
    addRecord(now - 30, true, now - 25, QStringLiteral("not json"));
    // With no upload and no attempt, this record must show neither an upload time nor a reference
    // number.
    addRecord(now - 40);
    // Neither a record of ours nor readable: left alone, not listed.
    QFile stray(reports() + QStringLiteral("/notes.json"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    // Valid JSON, but the file is not named by a UUID.
    stray.write("{}");
    stray.close();
    QFile broken(reports() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) +
                 QStringLiteral(".json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Here the name is a proper UUID and the content stops in the middle.
    broken.write("{\"uuid\":");
    broken.close();

    ASSERT_NE(CrashHandler::create(), nullptr);
    EXPECT_EQ(CrashHandler::create(), nullptr) << "a second instance is refused";
    const QList<CrashRecord> history = CrashHandler::instance()->crashHistory();
    ASSERT_EQ(history.size(), 4);
    EXPECT_EQ(history[0].referenceNumber, QStringLiteral("12345"));
    // The upload time is the stored lastAttempt of a record marked as uploaded.
    EXPECT_EQ(history[0].uploadTime.toSecsSinceEpoch(), now - 5);
    EXPECT_EQ(history[1].referenceNumber, QStringLiteral("LV-77"));
    // An answer that cannot be parsed costs only the reference number; the record itself stays
    // listed. QString() equals any empty string, null or not.
    EXPECT_EQ(history[2].referenceNumber, QString());
    EXPECT_EQ(history[3].referenceNumber, QString());
    EXPECT_FALSE(history[3].uploadTime.isValid());
    EXPECT_EQ(history[3].crashTime.toSecsSinceEpoch(), now - 40);

    CrashHandler::instance()->clearHistory();
    // Clearing the history must not empty the folder wholesale, since files that are not crash
    // records may lie in it.
    EXPECT_TRUE(QFile::exists(reports() + QStringLiteral("/notes.json")));
}

// Whether the file exists is the evidence of a write: it must stay absent after setting values
// already in force, and appear after a real change.
TEST_F(CrashHandlerTest, SettingsAreWrittenOnlyWhenTheyChange)
{
    const QString ini = defaultProductDataFolder() + QStringLiteral("CrashHandler.ini");
    ASSERT_NE(CrashHandler::create(), nullptr);
    CrashHandler* handler = CrashHandler::instance();
    EXPECT_FALSE(handler->uploadEnabled()) << "reports stay local unless the user asks";
    handler->setUploadEnabled(false);
    handler->setGPUs({}, {});
    EXPECT_FALSE(QFile::exists(ini)) << "nothing differed, so nothing was written";

    handler->setUploadEnabled(true);
    handler->setGPUs({QStringLiteral("pthread-cpu")}, {QStringLiteral("Other GPU")});
    QSettings stored(ini, QSettings::IniFormat);
    EXPECT_TRUE(stored.value(QStringLiteral("CrashHandler/upload")).toBool());
    EXPECT_EQ(stored.value(QStringLiteral("CrashHandler/enabledGPUs")).toStringList(),
              QStringList{QStringLiteral("pthread-cpu")});
    // A write now would bring the file back.
    ASSERT_TRUE(QFile::remove(ini));
    // The same values again, with the file gone: the comparison is with what the handler holds, so
    // a missing file alone does not cause a write.
    handler->setGPUs({QStringLiteral("pthread-cpu")}, {QStringLiteral("Other GPU")});
    handler->setUploadEnabled(true);
    EXPECT_FALSE(QFile::exists(ini));
}

} // namespace
