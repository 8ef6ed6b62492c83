#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// Runs one test of this test program again, in a process of its own on the
// given home, as one step of a test that spans two runs of the program: the
// step is told by LV_NEXT_RUN_STEP, its photographs by LV_NEXT_RUN_PHOTOS.
// Passes when the step's process ends by itself, at exit code 0, having
// passed its one test; otherwise says what the process printed.
inline ::testing::AssertionResult nextRunStepPasses(const QString& home, const QString& photos, const char* step,
                                                     const QString& test, int limitMs)
{
    QProcess self;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LV_TEST_HOME"), home);
    env.insert(QStringLiteral("LV_NEXT_RUN_STEP"), QLatin1String(step));
    env.insert(QStringLiteral("LV_NEXT_RUN_PHOTOS"), photos);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    self.setProcessEnvironment(env);
    self.setProcessChannelMode(QProcess::MergedChannels);
    self.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=") + test });
    if (!self.waitForFinished(limitMs)) {
        self.kill();
        self.waitForFinished();
        return ::testing::AssertionFailure() << "the step " << step << " did not end within " << limitMs << " ms:\n"
                                             << QString::fromLocal8Bit(self.readAll()).toStdString();
    }
    const QString output = QString::fromLocal8Bit(self.readAll());
    if (self.exitStatus() != QProcess::NormalExit || self.exitCode() != 0
        || !output.contains(QLatin1String("[  PASSED  ] 1 test")))
        return ::testing::AssertionFailure() << "the step " << step << " ended with code " << self.exitCode() << ":\n"
                                             << output.toStdString();
    return ::testing::AssertionSuccess();
}
