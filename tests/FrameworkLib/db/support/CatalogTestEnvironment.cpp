// One application object for the catalog tests (the SQL driver and the
// posted events need it), a home folder of the run's own, UTC and the C
// locale for the texts that hold dates.
#include "TemporaryHome.h"

#include <QCoreApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
class CatalogTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        qputenv("TZ", "UTC");
        QLocale::setDefault(QLocale::c());
        static int argc = 1;
        static char name[] = "FrameworkDb_tests";
        static char* argv[] = { name, nullptr };
        m_home = new TemporaryHome;
        if (!QCoreApplication::instance())
            m_application = new QCoreApplication(argc, argv);
    }

    void TearDown() override
    {
        delete m_application;
        delete m_home;
    }

private:
    QCoreApplication* m_application = nullptr;
    TemporaryHome* m_home = nullptr;
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new CatalogTestEnvironment);
} // namespace
