#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AssertionRouting.h"
#include "BFDebugUtil.h"
#include "ShellMessages.h"
#include "UiWait.h"

using namespace amplon;

namespace {

class AssertionRoutingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AssertionRouting::Install();
        AssertionRouting::resetSuppression();
    }
    void TearDown() override
    {
        ShellMessages::setHandler(nullptr);
        AssertionRouting::setWaitMs(30000);
        AssertionRouting::resetSuppression();
    }
};

} // namespace

// Two worker threads fail at once: each is asked about on the main thread,
// one after the other, with the line and function in the text, and each
// worker goes on after its answer.
TEST_F(AssertionRoutingTest, TwoWorkersAreAskedOnTheMainThreadOneAtATime)
{
    std::atomic<int> asked{0}, open{0}, most{0};
    bool offMain = false;
    ShellMessages::setHandler([&](ShellMessages::Kind kind, QString const& text) {
        offMain = offMain || QThread::currentThread() != QCoreApplication::instance()->thread();
        most = std::max(most.load(), ++open);
        EXPECT_EQ(kind, ShellMessages::Question);
        EXPECT_TRUE(text.startsWith("Assertion failed on line ")) << text.toStdString();
        EXPECT_TRUE(text.contains("Continue viewing failed assertions?"));
        QThread::msleep(50);
        --open;
        ++asked;
        return true;
    });
    std::atomic<int> finished{0};
    auto fail = [&] {
        BF_ASSERT(false);
        ++finished;
    };
    std::thread a(fail), b(fail);
    EXPECT_TRUE(test::UiWait([&] { return finished == 2; }, 10000));
    a.join();
    b.join();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(most, 1);
    EXPECT_FALSE(offMain);
}

// With nobody answering in the user's place, the main thread's box is a
// warning titled with the application's name: the failure as its text,
// "Continue viewing failed assertions?" under it, Yes the default (Return
// goes on showing them), no Debugger button without a debugger, and
// Escape for No, which silences the rest of the run.
TEST_F(AssertionRoutingTest, TheMainThreadsBoxHasYesAsDefaultAndEscapeSilences)
{
    ASSERT_FALSE(AssertionRouting::UnderDebugger());
    int shown = 0;
    QString title, text, informative;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool yesIsDefault = false;
    int buttons = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        ++shown;
        title = box->windowTitle();
        text = box->text();
        informative = box->informativeText();
        icon = box->icon();
        yesIsDefault = box->defaultButton() == box->button(QMessageBox::Yes);
        buttons = box->buttons().size();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    answer.start(20);
    BF_ASSERT(false);
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(title, QCoreApplication::applicationName());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Assertion failed on line "))) << text.toStdString();
    EXPECT_EQ(informative, QStringLiteral("Continue viewing failed assertions?"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_TRUE(yesIsDefault);
    EXPECT_EQ(buttons, 2);
    BF_ASSERT(false);
    QTest::qWait(100);
    EXPECT_EQ(shown, 1);
}

// No in the first box silences the second worker's, and any later one.
TEST_F(AssertionRoutingTest, NoSilencesTheRestOfTheRun)
{
    std::atomic<int> asked{0};
    ShellMessages::setHandler([&](ShellMessages::Kind, QString const&) {
        ++asked;
        return false;
    });
    std::atomic<int> finished{0};
    auto fail = [&] {
        BF_ASSERT(false);
        ++finished;
    };
    std::thread a(fail), b(fail);
    EXPECT_TRUE(test::UiWait([&] { return finished == 2; }, 10000));
    a.join();
    b.join();
    BF_ASSERT(false);
    EXPECT_EQ(asked, 1);
}

// A main thread that never turns its loop does not hold the worker past the
// bound.
TEST_F(AssertionRoutingTest, AWorkerGoesOnWhenTheMainThreadDoesNotAnswer)
{
    AssertionRouting::setWaitMs(300);
    ShellMessages::setHandler([](ShellMessages::Kind, QString const&) { return true; });
    QElapsedTimer clock;
    clock.start();
    std::thread worker([] { BF_ASSERT(false); });
    worker.join();
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 5000);
    // The late question is answered once the loop turns.
    QCoreApplication::processEvents();
}

namespace {

// The traced child's exit code when the system lets no process be traced.
constexpr int kTracingRefused = 126;

struct TracedRun
{
    QStringList lines;
    int exitCode = -1;
    int trapsSeen = 0;
};

// Runs the asserting program as this process's tracee, as a debugger
// would: every stop is continued with its signal, except the traps, which
// the tracer takes (the first is the one of the program's start).
TracedRun RunTraced(char const* argument)
{
    TracedRun run;
    // A leak check at the end needs to trace the process itself, which a
    // traced process cannot be: the sanitizer build's traced run goes without.
    std::vector<std::string> settings;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "ASAN_OPTIONS=", 13) != 0)
            settings.emplace_back(*entry);
    char const* const asan = std::getenv("ASAN_OPTIONS");
    settings.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
    std::vector<char*> envp;
    for (std::string& entry : settings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        return run;
    pid_t const child = fork();
    if (child == 0)
    {
        // Only async-signal-safe calls before the program starts.
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(kTracingRefused);
        char const* const args[] = {AMPLON_ASSERTING_APPLICATION, argument, nullptr};
        execve(args[0], const_cast<char* const*>(args), envp.data());
        _exit(127);
    }
    close(out[1]);
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) == child)
    {
        if (WIFEXITED(status))
        {
            run.exitCode = WEXITSTATUS(status);
            break;
        }
        if (WIFSIGNALED(status))
            break;
        int signal = WSTOPSIG(status);
        if (signal == SIGTRAP)
        {
            ++run.trapsSeen;
            signal = 0;
        }
        ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(intptr_t(signal)));
    }
    QFile output;
    if (output.open(out[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        run.lines = QString::fromUtf8(output.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

} // namespace

// The box offers "Debugger" only to a process with a tracer: run plainly it
// has Yes and No; under a tracer also "Debugger", whose click hands the
// tracer a trap and, continued, the program goes on.
TEST(AssertionRoutingBox, DebuggerIsOfferedOnlyUnderATracer)
{
    QProcess plain;
    plain.start(QStringLiteral(AMPLON_ASSERTING_APPLICATION), QStringList());
    ASSERT_TRUE(plain.waitForFinished(60000));
    QStringList const plainLines = QString::fromUtf8(plain.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(plain.exitCode(), 0);
    EXPECT_EQ(plainLines, QStringList({"button Yes", "button No", "done"})) << plainLines.join('|').toStdString();

    TracedRun const yes = RunTraced("yes");
    if (yes.exitCode == kTracingRefused && yes.lines.isEmpty())
        GTEST_SKIP() << "this system refuses to let a process be traced (PTRACE_TRACEME failed)";
    EXPECT_EQ(yes.exitCode, 0);
    ASSERT_FALSE(yes.lines.isEmpty()) << "the traced program printed nothing";
    EXPECT_TRUE(yes.lines.contains("button Debugger")) << yes.lines.join('|').toStdString();
    EXPECT_TRUE(yes.lines.contains("button Yes"));
    EXPECT_EQ(yes.lines.last(), "done");
    EXPECT_EQ(yes.trapsSeen, 1);

    TracedRun const debugger = RunTraced("debugger");
    EXPECT_EQ(debugger.exitCode, 0);
    EXPECT_TRUE(debugger.lines.contains("button Debugger")) << debugger.lines.join('|').toStdString();
    ASSERT_FALSE(debugger.lines.isEmpty()) << "the traced program printed nothing";
    EXPECT_EQ(debugger.lines.last(), "done");
    EXPECT_EQ(debugger.trapsSeen, 2);
}
