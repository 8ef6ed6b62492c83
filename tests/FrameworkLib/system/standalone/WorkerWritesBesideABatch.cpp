// A worker reads and writes the shared settings while the interface thread
// holds its writes in a batch: neither sees the other's held changes, and
// every write reaches the file. A thread test of the sanitizer build too.
#include "SettingsWriteBatch.h"
#include "SharedSettings.h"

#include "TestApplication.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <atomic>
#include <thread>

namespace {

TEST(WorkerWritesBesideABatch, EachThreadKeepsItsOwnHeldWrites)
{
    QSettings().setValue("User Folder", TestApplication::testHome() + "/user");
    SharedSettings::updateFilePath();
    constexpr int rounds = 200;
    std::atomic<bool> workerSawHeld { false };
    std::atomic<bool> interfaceSawHeld { false };
    std::thread worker([&] {
        for (int i = 0; i < rounds; ++i) {
            SharedSettings settings;
            settings.setValue(QStringLiteral("Worker/%1").arg(i), i);
            if (settings.contains(QStringLiteral("Interface/%1").arg(i)))
                workerSawHeld = true;
            if (i % 20 == 0) {
                SettingsWriteBatch own;
                SharedSettings().setValue("Worker/batched", i);
            }
        }
    });
    {
        SettingsWriteBatch batch;
        for (int i = 0; i < rounds; ++i) {
            SharedSettings settings;
            settings.setValue(QStringLiteral("Interface/%1").arg(i), i);
            if (!settings.contains(QStringLiteral("Interface/%1").arg(i)))
                interfaceSawHeld = true;
        }
        worker.join();
    }
    EXPECT_FALSE(workerSawHeld) << "the worker read what the interface thread holds";
    EXPECT_FALSE(interfaceSawHeld) << "the interface thread lost what it holds";
    QSettings file(SharedSettings::filePath(), QSettings::IniFormat);
    for (int i = 0; i < rounds; ++i) {
        EXPECT_EQ(file.value(QStringLiteral("Worker/%1").arg(i)).toInt(), i) << i;
        EXPECT_EQ(file.value(QStringLiteral("Interface/%1").arg(i)).toInt(), i) << i;
    }
    EXPECT_EQ(file.value("Worker/batched").toInt(), 180);
}

} // namespace
