// Every shell test runs in a home of its own, with one application object
// drawn offscreen, so that Amplon's settings are the tests' own.

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#include "TemporaryHome.h"

namespace {

class ShellTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home = std::make_unique<TemporaryHome>();
        ASSERT_TRUE(home->isValid());
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Lumivane Software"));
        QCoreApplication::setApplicationName(QStringLiteral("amplon3"));
    }
    void TearDown() override
    {
        app.reset();
        home.reset();
    }

private:
    int argc = 1;
    char name[16] = "amplon_test";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<TemporaryHome> home;
    std::unique_ptr<QApplication> app;
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new ShellTestEnvironment);

} // namespace
