/*
 * Starts one UiTestApplication for the whole test process from a global test environment: SetUp
 * makes a temporary home, stores its path where testHome() reads it, and only then creates the
 * application.
 */
#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include "TemporaryHome.h"

#include <memory>

namespace {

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
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<UiTestApplication>(argc_, argv_);
    }

    void TearDown() override
    {
        // The application goes first, so the home folder still exists while it shuts down.
        app_.reset();
        home_.reset();
    }

private:
    // QApplication keeps referring to argc and argv, so they must live as long as app_.
    int argc_ = 1;
    char name_[16] = "ui_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<TemporaryHome> home_;
    std::unique_ptr<UiTestApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new UiTestEnvironment);

} // namespace

UiTestApplication::UiTestApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

QString UiTestApplication::testHome()
{
    return homeFolder();
}
