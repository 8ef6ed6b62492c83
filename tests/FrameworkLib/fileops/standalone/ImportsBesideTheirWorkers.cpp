// Imports read on workers while this thread queues more, cancels and drops
// importers: the thread test of the importer, in a process of its own so
// that a sanitized build can run it alone.
#include "ExternalTools.h"
#include "Importer.h"
#include "MediaItemsPool.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>

#include <memory>

namespace {

TEST(ImportsBesideTheirWorkers, QueuedCancelledAndDroppedImportsLeaveWhatTheyFinishedInOrder)
{
    if (!ExternalTools::present(QStringLiteral("convert")))
        GTEST_SKIP() << "convert is needed";
    QTemporaryDir dir;
    ASSERT_TRUE(ExternalTools::run("convert", {"-size", "8x8", "xc:gray", "-duplicate", "39", "+adjoin",
                                               dir.filePath("f%02d.jpg")}));
    QStringList paths;
    for (int i = 0; i < 40; ++i)
        paths << dir.filePath(QString("f%1.jpg").arg(i, 2, 10, QChar('0')));

    const auto pathsOf = [](Importer& importer) {
        QStringList order;
        for (const MediaItemPtr& item : importer.items())
            order << item->filePath().toString();
        return order;
    };
    QThreadPool readers;
    readers.setMaxThreadCount(2);
    for (int round = 0; round < 10; ++round) {
        auto importer = std::make_unique<Importer>(&readers);
        if (auto pool = importer->mediaItemsPool()->pool())
            pool->removeVirtualCopies(nullptr, importer->items());
        int reports = 0;
        for (int i = 0; i < 4; ++i)
            importer->importPaths(paths.mid(i * 10, 10), nullptr, [&](const ImportReport&) { ++reports; });
        // A cancel between the imports leaves only what was added before it;
        // then two more, and the importer goes during the second of them.
        ASSERT_TRUE(waitFor([&] { return reports >= 1 + round % 3; }, 60000));
        importer->cancelImports();
        const int kept = importer->items().size();
        // The first import ended before the cancel: its ten files, in order.
        const QStringList finished = pathsOf(*importer);
        EXPECT_EQ(finished.mid(0, 10), paths.mid(0, 10)) << "round " << round;
        importer->importPaths(paths.mid(0, 20), nullptr, [&](const ImportReport&) { ++reports; });
        importer->importPaths(paths, nullptr, [&](const ImportReport&) { ++reports; });
        // Both reports may come in one turn of the event loop.
        const int before = reports;
        ASSERT_TRUE(waitFor([&] { return reports >= before + 1; }, 60000));
        const QStringList order = pathsOf(*importer);
        EXPECT_EQ(order.mid(0, kept), paths.mid(0, kept)) << "round " << round;
        EXPECT_EQ(order.mid(kept, 20), paths.mid(0, 20)) << "round " << round;
        importer.reset();
    }
    readers.waitForDone();
}

} // namespace
