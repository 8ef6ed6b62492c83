/*
 * Registers a global googletest environment during static initialisation, so linking this code in
 * is enough to give the tests a temporary home and an application object. SetUp makes the home
 * first, publishes its path through homeFolder and then creates the application; TearDown takes
 * them down in reverse. Assertion reports collect under a mutex until a test takes them.
 */
#include "TestApplication.h"

#include <gtest/gtest.h>

#include "TemporaryHome.h"

#include <memory>

namespace {

QString& homeFolder()
{
    static QString path;
    return path;
}

class FrameworkTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home_ = std::make_unique<TemporaryHome>();
        // A failed assertion returns from SetUp at once, so no application is created without a
        // valid home.
        ASSERT_TRUE(home_->isValid());
        homeFolder() = home_->path();
        // A program that made its own (GUI) application keeps it.
        if (!QCoreApplication::instance())
            app_ = std::make_unique<TestApplication>(argc_, argv_);
    }

    void TearDown() override
    {
        // What the last test handed to deleteLater goes while the
        // application is still there (the leak checks see the rest).
        if (QCoreApplication::instance())
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app_.reset();
        home_.reset();
    }

private:
    // QCoreApplication keeps references to argc and argv, so they are members declared before app_
    // and outlive it.
    int argc_ = 1;
    char name_[16] = "framework_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<TemporaryHome> home_;
    std::unique_ptr<TestApplication> app_;
};

// Googletest takes ownership of the environment and deletes it.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new FrameworkTestEnvironment);

} // namespace

TestApplication::TestApplication(int& argc, char** argv)
    : QCoreApplication(argc, argv)
{
}

TestApplication* TestApplication::testInstance()
{
    // Null when the program made an application of another type.
    return qobject_cast<TestApplication*>(QCoreApplication::instance());
}

QString TestApplication::testHome()
{
    return homeFolder();
}

QVector<TestApplication::AssertReport> TestApplication::takeAssertReports()
{
    QMutexLocker locker(&mutex_);
    QVector<AssertReport> reports;
    // Swapping empties the stored list, so each report is handed out once.
    reports.swap(reports_);
    return reports;
}

void TestApplication::AssertFailed(const QString& message, bool needsWriteToConsole)
{
    QMutexLocker locker(&mutex_);
    reports_.push_back({message, needsWriteToConsole});
}
