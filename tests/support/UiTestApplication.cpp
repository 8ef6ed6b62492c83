/*
 * Registers a global gtest environment that builds a temporary home, then the application that
 * reads its path, and takes them down in reverse after the last test. The waiting helpers rely on
 * the event loop: one pumps it until a condition holds, the other polls from a timer that also
 * fires inside a dialog's own loop.
 */
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include "SharedSettings.h"
#include "StyleManager.h"
#include "TemporaryHome.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

// Empty until SetUp has stored the path, so the application must be made after that.
QString& homeFolder()
{
    static QString path;
    return path;
}

class UiTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home_ = std::make_unique<TemporaryHome>();
        ASSERT_TRUE(home_->isValid());
        homeFolder() = home_->path();
        SharedSettings::updateFilePath();
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<UiTestApplication>(argc_, argv_);
    }

    void TearDown() override
    {
        // What the last test left to delete later (a line edit's fading
        // clear button, a dialog's objects) goes before the application.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Goes while the application still exists, and the home outlasts both.
        destroyStyleManager();
        app_.reset();
        home_.reset();
    }

private:
    // QApplication keeps references to these, so they are members declared before app_ and outlive
    // it.
    int argc_ = 1;
    char name_[16] = "ui_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<TemporaryHome> home_;
    std::unique_ptr<UiTestApplication> app_;
};

// Runs during static initialisation, before main; gtest owns and deletes the object.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new UiTestEnvironment);

// Closes at most one popup and one modal widget a call, the popup first.
void closeWhatIsOpen()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
}

} // namespace

UiTestApplication::UiTestApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The program's look: its palette and style sheet, and the font it
    // gives widgets.
    initStyleManager(testHome());
    if (StyleManager* style = StyleManager::instance()) {
        setPalette(style->palette());
        setStyleSheet(style->styleSheet());
    }
    QWidget probe;
    // A widget never shown takes its style sheet font only when polished, so this comes before the
    // font is read.
    probe.ensurePolished();
    setFont(probe.font());
}

QString UiTestApplication::testHome()
{
    return homeFolder();
}

void UiTestApplication::shortenTimers(QObject* root, int milliseconds)
{
    if (!root)
        return;
    for (QTimer* timer : root->findChildren<QTimer*>()) {
        if (timer->interval() > milliseconds)
            timer->setInterval(milliseconds);
    }
}

bool UiTestApplication::waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that turns true in the last pass still
    // counts, even past the limit.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void UiTestApplication::armAnswer(std::function<bool()> tryAnswer, const QString& what, int timeoutMs)
{
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, clock, tryAnswer, what, timeoutMs] {
        if (tryAnswer()) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        // With 5000 ms, a try failing at 4999 waits for the next tick; one failing at 5000 fails
        // the test.
        if (clock->elapsed() < timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        ADD_FAILURE() << "no " << what.toStdString() << " came within " << timeoutMs << " ms";
        closeWhatIsOpen();
    });
    timer->start(5);
}
