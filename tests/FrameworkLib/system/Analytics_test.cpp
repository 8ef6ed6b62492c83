// Usage analytics: the metadata reports of one run folded into sets.
#include <gtest/gtest.h>

#include "Analytics.h"

#include <QCoreApplication>
#include <QThread>

namespace {

QSet<QString> set(std::initializer_list<const char*> texts)
{
    QSet<QString> result;
    for (const char* text : texts)
        result.insert(QString::fromLatin1(text));
    return result;
}

// ctest runs each test in a process of its own, so the object is not made
// before this test makes it.
TEST(AnalyticsMetadataReports, ReportsWaitForTheObjectAndEachValueIsKeptOnce)
{
    Analytics::postMetadataParsed("nef", "Nikon", "D850", "");
    Analytics::postMetadataParsed("nef", "Nikon", "Z 8", "NIKKOR Z 50mm f/1.8 S");
    Analytics* analytics = Analytics::instance();
    EXPECT_EQ(analytics->extensions(), set({"nef"}));
    EXPECT_EQ(analytics->cameraModels(), set({"D850", "Z 8"}));
    EXPECT_EQ(analytics->lensNames(), set({"NIKKOR Z 50mm f/1.8 S"}));

    // Once the object exists, reports from any thread arrive by queued calls
    // on its own thread.
    QThread* reader = QThread::create([] { Analytics::postMetadataParsed("jpg", "", "", ""); });
    reader->start();
    ASSERT_TRUE(reader->wait(10000));
    delete reader;
    EXPECT_EQ(analytics->extensions(), set({"nef"}));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(analytics->extensions(), set({"nef", "jpg"}));
    EXPECT_EQ(analytics->cameraMakes(), set({"Nikon"}));
    EXPECT_EQ(analytics->objectName(), QStringLiteral("Analytics"));
}

} // namespace
