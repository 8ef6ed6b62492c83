// One application object and the parameter table for the whole test run, and
// a style whose palette names the colour of undone history steps.
#include "EditParameterTable.h"
#include "StyleManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "RunTemporaryFolder.h"

namespace {
class ModelTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Widgets and screens are there for the models that paint thumbnails.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "FrameworkModels_tests";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            qputenv("XDG_RUNTIME_DIR", RunTemporaryFolder::runtimeFolder().toLocal8Bit());
            m_application = new QApplication(argc, argv);
        }

        registerEditParameters();

        ASSERT_TRUE(m_styleFolder.isValid());
        QDir(m_styleFolder.path()).mkpath(QStringLiteral("resources"));
        QFile palette(m_styleFolder.path() + QStringLiteral("/resources/palette.txt"));
        ASSERT_TRUE(palette.open(QIODevice::WriteOnly));
        palette.write("Text:#d8d8d8\nTextDisabled:#777777\n");
        palette.close();
        initStyleManager(m_styleFolder.path());
    }

    void TearDown() override
    {
        destroyStyleManager();
        delete m_application;
    }

private:
    QApplication *m_application = nullptr;
    QTemporaryDir m_styleFolder;
};

::testing::Environment *const g_environment
    = ::testing::AddGlobalTestEnvironment(new ModelTestEnvironment);
} // namespace
