#include "LumivaneWindow.h"

#include "BFRollUpMonitor.h"
#include "CatalogDiskFull.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(LumivaneWindow, StartsInTheRegisteredFilterModeWithARollUpMonitor)
{
    registerEditParameters();

    auto shared = std::make_shared<QObject>();
    std::weak_ptr<QObject> watched = shared;
    {
        LumivaneWindow window(nullptr, shared);
        shared.reset();
        EXPECT_EQ(window.currentFilterMode(), fourCharCode("e4cf"));
        ASSERT_NE(window.rollUpMonitor(), nullptr);
        EXPECT_EQ(window.rollUpMonitor()->parent(), &window);
        EXPECT_EQ(window.findChildren<BFRollUpMonitor*>().size(), 1);
        // The window keeps the factory's object alive.
        EXPECT_FALSE(watched.expired());
    }
    EXPECT_TRUE(watched.expired());
}

// A catalog file the file-size limit refuses while the program runs gets
// room only when that limit is raised from outside the program, and what
// still waits at quit is lost: the notice says so and how to raise it.
TEST(LumivaneWindow, TheFileSizeLimitNoticeSaysHowToRaiseItBeforeQuitting)
{
    const QString file = QStringLiteral("/photos/db/lumivane.db");
    CatalogDiskFull::report(file, true);
    const QString text = LumivaneWindow::catalogFullText(file);
    CatalogDiskFull::roomAgain(file);
    EXPECT_TRUE(text.contains(QStringLiteral("may not grow past the file-size limit this program was started under")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("before you quit (prlimit --fsize=unlimited --pid %1)")
                                  .arg(QCoreApplication::applicationPid())))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("the changes not kept in a sidecar are lost at quit")))
        << text.toStdString();
}

}  // namespace
