// The card import takes precopied files on its worker thread while the main
// thread changes the wanted list and copies go on: a thread test (TSan).
#include "FilePrecopier.h"

#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

QStringList leftoversIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".filePrecopier.*")}, QDir::Files | QDir::Hidden);
}

TEST(PrecopierRace, TheImportTakesFilesWhileTheListChanges)
{
    QTemporaryDir card;
    QTemporaryDir destination;
    QStringList sources;
    for (int i = 0; i < 4; ++i) {
        const QString path = card.filePath(QStringLiteral("IMG_%1.CR2").arg(i));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(3000 + i * 70000, char('a' + i)));
        sources.append(path);
    }
    auto precopier = std::make_unique<FilePrecopier>();
    precopier->setPauseInterval(0);
    precopier->setSpaceProbe([](const QString&) { return FilePrecopier::Space{100LL << 30, 200LL << 30}; });
    precopier->setActive(true);
    precopier->setDestination(destination.path());
    precopier->setFiles(sources);
    ASSERT_TRUE(waitFor([&] { return precopier->precopiedSources().size() == 4 && !precopier->isCopying(); }));
    std::atomic<int> taken{0};
    std::atomic<bool> done{false};
    // The worker reads a copy of its own: a non-const [] on the shared list
    // would detach it under the main thread's reads.
    QThread* worker = QThread::create([&, names = sources] {
        for (int round = 0; round < 200; ++round) {
            for (int i = 0; i < names.size(); ++i) {
                bool moved = false;
                const QString target = destination.filePath(QStringLiteral("t%1_%2").arg(round).arg(i));
                if (precopier->takeFile(names[i], target, moved))
                    taken += moved ? 1 : 0;
            }
        }
        done = true;
    });
    worker->start();
    int flips = 0;
    while (!done) {
        precopier->setFiles(flips++ % 2 ? sources : sources.mid(0, 2));
        QCoreApplication::processEvents();
    }
    worker->wait();
    delete worker;
    precopier->setActive(false);
    precopier->clear();
    // Every complete copy ended as a target or was removed: none is left
    // once the cancelled copy's clean-up has run.
    EXPECT_TRUE(waitFor([&] { return leftoversIn(destination.path()).isEmpty(); }));
    EXPECT_GE(taken.load(), 1);
}

} // namespace
