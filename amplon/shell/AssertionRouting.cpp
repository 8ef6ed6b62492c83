/*
 * Takes a failed check on whichever thread it happened and puts it to the user on the main thread.
 * Install registers Handle, which builds the text and then either asks directly or posts the
 * question and waits on a future. Workers share one mutex, so their questions come one after
 * another.
 */
#include "AssertionRouting.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <memory>
#include <mutex>

#include "BFDebugUtil.h"
#include "ShellMessages.h"

namespace amplon {

namespace {

std::atomic<int> waitMs{30000};
std::mutex oneAtATime;

QString Text(char const* file, uint32_t line, char const* function, char const* message)
{
    // File and function go in with a single arg call, so a percent sequence such as %3 inside a
    // path is not taken for a placeholder.
    QString text = QCoreApplication::translate("AssertionRouting", "An internal check failed on line %1 of %2 (%3).")
                       .arg(line)
                       .arg(QString::fromLocal8Bit(file ? file : ""), QString::fromLocal8Bit(function ? function : ""));
    if (message)
        text += QLatin1Char('\n') + QString::fromLocal8Bit(message);
    return text;
}

void Handle(char const* file, uint32_t line, char const* function, char const* message, int32_t* answer)
{
    BasicAssertWithMessage(file, line, function, message, answer);
    QString const text = Text(file, line, function, message);
    // Set after BasicAssertWithMessage, so 0 replaces whatever that call left in answer.
    if (answer)
        *answer = 0;
    QCoreApplication* app = QCoreApplication::instance();
    // The main thread must ask directly: waiting for a call queued to itself would only run into
    // the timeout.
    if (!app || QThread::currentThread() == app->thread())
    {
        AssertionRouting::AskOnMainThread(text);
        return;
    }
    std::lock_guard<std::mutex> lock(oneAtATime);
    // Shared with the lambda, because the question may be answered after the worker has timed out
    // and left; set_value then still finds a live promise.
    auto asked = std::make_shared<std::promise<void>>();
    std::future<void> done = asked->get_future();
    QMetaObject::invokeMethod(
        app,
        [asked, text] {
            AssertionRouting::AskOnMainThread(text);
            asked->set_value();
        },
        Qt::QueuedConnection);
    if (done.wait_for(std::chrono::milliseconds(waitMs.load())) != std::future_status::ready)
        BF_WriteToConsole("The main thread did not answer a failed check within " + std::to_string(waitMs.load()) +
                          " ms; the worker goes on.");
}

} // namespace

void AssertionRouting::Install()
{
    DebugUtil::instance().setAssertHandler(Handle);
}

void AssertionRouting::setWaitMs(int ms)
{
    waitMs.store(ms);
}

bool AssertionRouting::UnderDebugger()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // The prefix is ten characters long, so "TracerPid: 4711" leaves 4711 and gives true; 0 means
    // that no process is tracing this one.
    for (QByteArray const& line : status.readAll().split('\n'))
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toInt() != 0;
    return false;
}

void AssertionRouting::AskOnMainThread(QString const& text)
{
    if (!UnderDebugger())
    {
        ShellMessages::warning(nullptr, text);
        return;
    }
    if (ShellMessages::question(nullptr, text + QLatin1String("\n\n") +
                                             QCoreApplication::translate("AssertionRouting", "Stop in the Debugger?")))
        std::raise(SIGTRAP);
}

} // namespace amplon
