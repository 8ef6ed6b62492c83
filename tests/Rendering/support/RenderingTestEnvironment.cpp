// One GUI application object for the whole run (pixmaps, zero-delay timers
// and signal spies need it), with the application's settings and runtime
// folder kept in the run's own temporary folder.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "RunTemporaryFolder.h"

namespace {
class RenderingTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_settingsFolder = std::make_unique<QTemporaryDir>(RunTemporaryFolder::path() + "/settings-XXXXXX");
        ASSERT_TRUE(m_settingsFolder->isValid());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsFolder->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsFolder->path());
        qputenv("XDG_RUNTIME_DIR", RunTemporaryFolder::runtimeFolder().toLocal8Bit());
        if (QCoreApplication::instance())
            return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "Rendering_tests";
        static char* argv[] = {name, nullptr};
        m_application = new QGuiApplication(argc, argv);
    }

    void TearDown() override
    {
        delete m_application;
        m_application = nullptr;
    }

private:
    QGuiApplication* m_application = nullptr;
    std::unique_ptr<QTemporaryDir> m_settingsFolder;
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new RenderingTestEnvironment);
}  // namespace
