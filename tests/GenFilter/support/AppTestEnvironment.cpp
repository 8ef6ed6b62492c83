#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>

#include <memory>

#include "AppEnvironment.h"
#include "EditParameterTable.h"
#include "TemporaryHome.h"
#include "TestGraphicsApplication.h"

namespace {

QString& homeFolder()
{
    static QString path;
    return path;
}

// One application object for every test of the binary, on the offscreen
// platform, in a home folder of its own.
class AppTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A run started by another test on that test's home (the next start
        // of the program, say) keeps it.
        const QString given = qEnvironmentVariable("LV_TEST_HOME");
        if (!given.isEmpty()) {
            TemporaryHome::enter(given);
            homeFolder() = given;
        } else {
            home_ = std::make_unique<TemporaryHome>();
            ASSERT_TRUE(home_->isValid());
            homeFolder() = home_->path();
        }
        // As the program does before its application: tables built from the
        // registry when the first window comes (the paste choices') would
        // otherwise hold what a test that made a window first had registered.
        registerEditParameters();
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<TestGraphicsApplication>(argc_, argv_);
        // The program of the build tree reads the factory data the build
        // wrote; the tests bring their own presets and textures, so they see
        // an empty data folder instead.
        const QString factoryData = homeFolder() + QStringLiteral("/factory-data");
        ASSERT_TRUE(QDir().mkpath(factoryData));
        AppEnvironment::instance().setSystemApplicationSupportPath(factoryData);
    }

    void TearDown() override
    {
        // What the last test left to delete later (the presets it removed,
        // say) goes before the application.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app_.reset();
        home_.reset();
    }

private:
    int argc_ = 1;
    char name_[24] = "GenFilterApp_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<TemporaryHome> home_;
    std::unique_ptr<TestGraphicsApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new AppTestEnvironment);

} // namespace

TestGraphicsApplication::TestGraphicsApplication(int& argc, char** argv) : BaseGraphicsApplication(argc, argv)
{
    // As in the program: closing the main window does not end the run.
    setQuitOnLastWindowClosed(false);
    // No test opens the desktop's browser or file manager: the addresses
    // go to Qt's offscreen platform, which opens nothing. A test that checks
    // the program's opener installs it itself.
    for (const char* scheme : { "http", "https", "file", "mailto" })
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

QString TestGraphicsApplication::testHome()
{
    return homeFolder();
}
