#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into the Qt signal `terminationRequested`
// on the main thread, so that a program ended from outside (a headless or
// batch run, a shell's Ctrl+C) shuts down in its normal order. One instance
// per process; the signal handler only writes to a pipe.
class TerminationSignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignalWatcher(QObject* parent = nullptr);
    ~TerminationSignalWatcher() override;

    // False when the pipe or the handlers could not be set up.
    bool isActive() const { return active; }

signals:
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* notifier = nullptr;
    bool active = false;
};
