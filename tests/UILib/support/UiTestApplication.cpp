#include "UiTestApplication.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>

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
        home_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(home_->isValid());
        homeFolder() = home_->path();
        qputenv("HOME", home_->path().toLocal8Bit());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qunsetenv(name);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Lumivane Software"));
        QCoreApplication::setApplicationName(QStringLiteral("lumivanex7"));
        app_ = std::make_unique<UiTestApplication>(argc_, argv_);
    }

    void TearDown() override
    {
        app_.reset();
        home_.reset();
    }

private:
    int argc_ = 1;
    char name_[16] = "ui_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QTemporaryDir> home_;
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
