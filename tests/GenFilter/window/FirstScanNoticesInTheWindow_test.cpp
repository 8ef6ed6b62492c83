// The notices of the first scan into a new catalog in the catalog program's
// real window, with its real catalog and folder scanner: "Conducting initial
// scan" and "The metadata cache is being populated" show while a folder of
// photographs made by ImageMagick is read in, and stay when the reading is
// done: the metadata cache's notice goes once no new folder, keyword or
// collection came for the quiet time (30 s), the initial scan's a minute
// after the last photograph was read.
#include "TestGraphicsApplication.h"

#include "CatalogWindowSession.h"
#include "FoldersPanel.h"
#include "KeywordsExtendedWidget.h"
#include "LumivaneWindow.h"
#include "MetadataPanel.h"
#include "PreCacheSpeculator.h"
#include "Scanner.h"
#include "ScanningStatus.h"
#include "ThumbnailRenderer.h"
#include "WaitFor.h"
#include "XMPLibInitContainer.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kPhotographs = 6;

TEST(FirstScanNoticesInTheWindow, ShowWhileTheFolderIsReadAndEndAfterTheirQuietTimes)
{
    XMPLibInitContainer xmp;
    const QString folder = TestGraphicsApplication::testHome() + QStringLiteral("/Pictures/FirstScan");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (int n = 0; n < kPhotographs; ++n)
        ASSERT_EQ(QProcess::execute("convert", { "-size", "160x120", "plasma:",
                                                 folder + QStringLiteral("/first-%1.jpg").arg(n) }),
                  0);
    CatalogWindowSession session;
    LumivaneWindow* window = session.start("7.0.test");
    ASSERT_NE(window, nullptr);
    window->resize(1400, 900);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ScanningStatus* status = window->scanningStatus();
    ASSERT_NE(status, nullptr);
    FoldersPanel* folders = window->foldersPanel();
    ASSERT_NE(folders, nullptr);
    MetadataPanel* metadata = window->metadataPanel();
    ASSERT_NE(metadata, nullptr);
    ASSERT_NE(metadata->keywordLibrary(), nullptr);
    QLabel* initialScan = folders->initialScanNotice();
    QLabel* folderCache = folders->metadataCacheNotice();
    QLabel* keywordCache = metadata->keywordLibrary()->virginScanLabel();

    // A new catalog: its first scan is on and says so.
    ASSERT_TRUE(status->virginScan()) << "the catalog of this test's home is not new";
    EXPECT_FALSE(folderCache->isHidden());
    EXPECT_FALSE(keywordCache->isHidden());
    EXPECT_FALSE(window->scanningText().isEmpty());
    EXPECT_TRUE(waitFor([&] { return !initialScan->isHidden(); }, 10000));
    // The scan has the processors: only the cells in view render, and the
    // preview's pre-caching waits.
    ThumbnailRenderer* thumbnails = window->thumbnailRenderer();
    ASSERT_NE(thumbnails, nullptr);
    PreCacheSpeculator* speculator = window->preCacheSpeculator();
    ASSERT_NE(speculator, nullptr);
    EXPECT_TRUE(thumbnails->isPrefetchHeld());
    EXPECT_TRUE(speculator->isPaused());

    ASSERT_TRUE(window->importFiles({ folder }));
    ASSERT_TRUE(waitFor([&] { return session.filledItems() == kPhotographs; }, 90000))
        << session.filledItems() << " of " << kPhotographs << " read";
    ASSERT_TRUE(waitFor([] { return Scanner::stateText() == QLatin1String("Idle"); }, 60000));
    // The reading is done; the notices are not, and the scan still has the
    // processors.
    QTest::qWait(1000);
    EXPECT_FALSE(initialScan->isHidden()) << "\"Conducting initial scan\" ends with the reading";
    EXPECT_FALSE(folderCache->isHidden()) << "\"The metadata cache is being populated\" ends with the reading";
    EXPECT_TRUE(status->virginScan());
    EXPECT_TRUE(thumbnails->isPrefetchHeld());

    // Each goes after its own quiet time.
    EXPECT_TRUE(waitFor([&] { return folderCache->isHidden() && keywordCache->isHidden(); }, 60000))
        << "\"The metadata cache is being populated\" stays";
    EXPECT_TRUE(window->scanningText().isEmpty()) << window->scanningText().toStdString();
    EXPECT_FALSE(status->virginScan());
    EXPECT_FALSE(thumbnails->isPrefetchHeld());
    EXPECT_FALSE(speculator->isPaused());
    EXPECT_TRUE(waitFor([&] { return initialScan->isHidden(); }, 90000)) << "\"Conducting initial scan\" stays";
    // The next start has no notice of a scan that ended.
    EXPECT_FALSE(QSettings().value(QStringLiteral("FileReconcilerThread/initialOverdrive"), true).toBool());

    // Nothing brings them back in the run.
    QTest::qWait(1500);
    EXPECT_TRUE(initialScan->isHidden());
    EXPECT_TRUE(folderCache->isHidden());
    EXPECT_TRUE(session.end()) << session.endFailure().toStdString();
}

} // namespace
