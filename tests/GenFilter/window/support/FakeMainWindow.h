#pragma once

#include <QMainWindow>
#include <QStringList>

// A main window with the operations the start and quit code reaches by name:
// it imports files into a list and reports work in progress a given number
// of times.
class FakeMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit FakeMainWindow(int busyChecks = 0) : busyChecksLeft_(busyChecks) {}

    Q_INVOKABLE bool isProcessing()
    {
        ++processingChecks;
        if (busyChecksLeft_ == 0)
            return false;
        --busyChecksLeft_;
        return true;
    }
    Q_INVOKABLE bool wasRejected() const { return false; }

    int processingChecks = 0;
    int cancelCalls = 0;
    int initCalls = 0;
    QStringList imported;
    QStringList* journal = nullptr;

public slots:
    void Init() { ++initCalls; }
    void cancelAllProcessingNoWait()
    {
        ++cancelCalls;
        if (journal)
            journal->append(QStringLiteral("cancel window work"));
    }
    void batchImportFiles(const QStringList& files) { imported += files; }

signals:
    void mainWindowClosed();
    // The real window's close start; the test emits it.
    void closeStarted();

private:
    int busyChecksLeft_;
};
