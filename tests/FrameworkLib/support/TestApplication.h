#pragma once

#include <QCoreApplication>
#include <QMutex>
#include <QString>
#include <QVector>

// The application object of the framework tests. It is created once per test
// process by a global test environment, after HOME has been pointed at a
// temporary folder and QStandardPaths switched to test mode, so no test
// touches the real home folder. It records the assertion reports it receives.
class TestApplication : public QCoreApplication
{
    Q_OBJECT

public:
    struct AssertReport {
        QString message;
        bool needsWriteToConsole = false;
    };

    TestApplication(int& argc, char** argv);

    static TestApplication* testInstance();
    // The temporary folder that HOME points at.
    static QString testHome();

    QVector<AssertReport> takeAssertReports();

public slots:
    void AssertFailed(const QString& message, bool needsWriteToConsole);

private:
    QMutex mutex_;
    QVector<AssertReport> reports_;
};
