/*
 * Turns a failed assertion into a text, posts it to the application object and then, when the
 * switch for it is set, breaks into the debugger. The handler passes two gates first: the
 * reporting flag, and whether an application object exists. The debug switches are not cached;
 * their getters and setters go through two helpers that open the preferences for that one call, so
 * a changed switch counts from the next assertion on.
 */
#include "DebugFrontEnd.h"

#include "BFDebugUtil.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSettings>
#include <QString>
#include <QThread>

#include <atomic>

namespace {

// Atomic because an assertion can fail on one thread while another stores the flag.
std::atomic<bool> assertionReportingEnabled{true};

const QString kGroup = QStringLiteral("GenFilterDebugUtil");

QString latin1(const char* text)
{
    return text ? QString::fromLatin1(text) : QString();
}

bool readSwitch(const char* key, bool defaultValue)
{
    QSettings settings;
    settings.beginGroup(kGroup);
    return settings.value(QLatin1String(key), defaultValue).toBool();
}

void writeSwitch(const char* key, bool value)
{
    QSettings settings;
    settings.beginGroup(kGroup);
    settings.setValue(QLatin1String(key), value);
}

} // namespace

void ApplicationAssertHandler(const char* file, uint32_t line, const char* function, const char* message,
                              int32_t* result)
{
    // One pass over all arguments, so a '%' inside a file name or message is
    // not taken for a placeholder.
    const QString report =
        (message && message[0] != '\0')
            ? QStringLiteral("Assertion failed on line %1 in file %2 (function %3).\n\nMessage:%4")
                  .arg(QString::number(line), latin1(file), latin1(function), latin1(message))
            : QStringLiteral("Assertion failed on line %1 in file %2 (function %3).")
                  .arg(QString::number(line), latin1(file), latin1(function));

    if (!assertionReportingEnabled.load())
        return;

    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        BasicAssertWithMessage(file, line, function, message, result);
        return;
    }

    const bool needsWriteToConsole = QThread::currentThread() != app->thread();
    // The slot is looked up by name at run time, so its name and both argument types must match
    // these exactly; a mismatch shows only as a failed call, not when building.
    QMetaObject::invokeMethod(app, "AssertFailed", Qt::QueuedConnection, Q_ARG(QString, report),
                              Q_ARG(bool, needsWriteToConsole));

    // Comes after the queueing, so the report is already posted when the debugger halts the
    // program.
    if (BreakOnAssert())
        InvokeDebugger();
}

void SetAssertionReportingEnabled(bool enabled)
{
    assertionReportingEnabled.store(enabled);
}

bool ShowDebugConsoleOnAssert()
{
    return readSwitch("showDebugConsoleOnAssert", true);
}

void SetShowDebugConsoleOnAssert(bool value)
{
    writeSwitch("showDebugConsoleOnAssert", value);
}

bool BreakOnAssert()
{
    return readSwitch("breakOnAssert", false);
}

void SetBreakOnAssert(bool value)
{
    writeSwitch("breakOnAssert", value);
}

bool DisableOnAssert()
{
    return readSwitch("disableOnAssert", false);
}

void SetDisableOnAssert(bool value)
{
    writeSwitch("disableOnAssert", value);
}
