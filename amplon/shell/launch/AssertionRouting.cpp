#include "AssertionRouting.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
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

enum Answer
{
    Continue,
    Silence,
    Debugger,
};

std::atomic<int> waitMs{30000};
std::atomic<bool> suppressed{false};
std::mutex oneAtATime;

// A worker's question on its way to the main thread.
struct PendingQuestion
{
    enum State
    {
        Waiting,
        Showing,
        Answered,
        Abandoned,
    };
    std::atomic<int> state{Waiting};
    std::promise<Answer> answer;
};

QString Text(char const* file, uint32_t line, char const* function)
{
    return QCoreApplication::translate("QObject", "Assertion failed on line %1 in file %2 (function %3).")
        .arg(line)
        .arg(QString::fromLatin1(file ? file : ""), QString::fromLatin1(function ? function : ""));
}

Answer Ask(QString const& text)
{
    BF_WriteToConsole(text.toStdString());
    QString const question = QCoreApplication::translate("QObject", "Continue viewing failed assertions?");
    bool const debugger = AssertionRouting::UnderDebugger();
    if (ShellMessages::hasHandler())
        return ShellMessages::question(QApplication::activeWindow(), text + QLatin1String("\n\n") + question) ? Continue
                                                                                                            : Silence;
    // Return goes on showing them; Escape is No.
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    box.setInformativeText(question);
    QPushButton* stop =
        debugger ? box.addButton(QCoreApplication::translate("QObject", "Debugger"), QMessageBox::ActionRole) : nullptr;
    box.exec();
    if (stop && box.clickedButton() == stop)
        return Debugger;
    return box.clickedButton() == box.button(QMessageBox::No) ? Silence : Continue;
}

void Apply(Answer answer)
{
    if (answer == Silence)
        suppressed.store(true);
    else if (answer == Debugger && AssertionRouting::UnderDebugger())
        std::raise(SIGTRAP);
}

void Handle(char const* file, uint32_t line, char const* function, char const*, int32_t* answer)
{
    if (answer)
        *answer = 0;
    QString const text = Text(file, line, function);
    QCoreApplication* app = QCoreApplication::instance();
    bool const onMain = app && QThread::currentThread() == app->thread();
    if (suppressed.load())
    {
        if (!app || onMain)
            BF_WriteToConsole(text.toStdString());
        return;
    }
    if (!app)
    {
        BasicAssert(file, line, function, answer);
        return;
    }
    if (onMain)
    {
        Apply(Ask(text));
        return;
    }
    std::lock_guard<std::mutex> lock(oneAtATime);
    if (suppressed.load())
        return;
    // A question the worker stopped waiting for is withdrawn if it has not
    // shown yet; one already showing applies its own answer when it comes.
    auto asked = std::make_shared<PendingQuestion>();
    std::future<Answer> given = asked->answer.get_future();
    QMetaObject::invokeMethod(
        app,
        [asked, text] {
            int waiting = PendingQuestion::Waiting;
            if (!asked->state.compare_exchange_strong(waiting, PendingQuestion::Showing))
                return;
            Answer const answer = Ask(text);
            asked->answer.set_value(answer);
            if (asked->state.exchange(PendingQuestion::Answered) == PendingQuestion::Abandoned)
                Apply(answer);
        },
        Qt::QueuedConnection);
    if (given.wait_for(std::chrono::milliseconds(waitMs.load())) != std::future_status::ready)
    {
        int const was = asked->state.exchange(PendingQuestion::Abandoned);
        if (was == PendingQuestion::Answered)
        {
            Apply(given.get());
            return;
        }
        if (was == PendingQuestion::Waiting)
            BF_WriteToConsole(text.toStdString());
        BF_WriteToConsole("The main thread did not answer a failed assertion within " + std::to_string(waitMs.load()) +
                          " ms; the worker goes on.");
        return;
    }
    Apply(given.get());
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

void AssertionRouting::resetSuppression()
{
    suppressed.store(false);
}

bool AssertionRouting::UnderDebugger()
{
    return DebuggerAttached();
}

} // namespace amplon
