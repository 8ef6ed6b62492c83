#include "ScannerThread.h"

#include "LogToConsole.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

ScannerThread::ScannerThread()
    : thread_(new QThread)
{
    qRegisterMetaType<FolderString>("FolderString");
    thread_->setObjectName(QStringLiteral("ScannerThread"));
    moveToThread(thread_);
    connect(thread_, &QThread::started, this, &ScannerThread::initialize, Qt::DirectConnection);
    connect(thread_, &QThread::finished, this, &ScannerThread::cleanup, Qt::DirectConnection);
}

ScannerThread::~ScannerThread()
{
    stopAndJoin();
    if (!threadLeaked_)
        delete thread_;
}

void ScannerThread::stopAndJoin()
{
    if (threadLeaked_)
        return;
    // Not isRunning(): it is already false while the thread announces its
    // end, and the slots on that announcement still use our members. wait()
    // returns at once for a thread that never ran or has wholly ended.
    if (thread_->isRunning())
        quit();
    if (!thread_->wait(kStopWaitMs)) {
        // Deleting a running thread would end the program; leave it be.
        LogToConsole(QStringLiteral("ScannerThread: %1 did not stop within %2 ms")
                         .arg(thread_->objectName())
                         .arg(kStopWaitMs));
        threadLeaked_ = true;
    }
}

void ScannerThread::start()
{
    // QThread::start does nothing while the thread still winds down from a
    // quit: the start waits for its end (a quit turned back at once would
    // otherwise leave the scanner stopped).
    if (thread_->isRunning() && thread_->isInterruptionRequested()) {
        if (!restartAfterQuit_) {
            restartAfterQuit_ = connect(
                thread_, &QThread::finished, thread_,
                [this] {
                    disconnect(restartAfterQuit_);
                    restartAfterQuit_ = QMetaObject::Connection();
                    thread_->start(QThread::InheritPriority);
                },
                Qt::QueuedConnection);
        }
        // It may have ended before the connection was made.
        if (thread_->isRunning())
            return;
        disconnect(restartAfterQuit_);
        restartAfterQuit_ = QMetaObject::Connection();
    }
    thread_->start(QThread::InheritPriority);
}

void ScannerThread::quit()
{
    disconnect(restartAfterQuit_);
    restartAfterQuit_ = QMetaObject::Connection();
    thread_->requestInterruption();
    thread_->quit();
}

void ScannerThread::wait()
{
    thread_->wait();
}

bool ScannerThread::wait(int milliseconds)
{
    return thread_->wait(milliseconds < 0 ? ULONG_MAX : static_cast<unsigned long>(milliseconds));
}

bool ScannerThread::isOwnThread() const
{
    return QThread::currentThread() == thread_;
}

void ScannerThread::initialize()
{
    running_ = true;
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &ScannerThread::extractEvent, Qt::DirectConnection);
}

void ScannerThread::cleanup()
{
    if (timer_) {
        timer_->stop();
        delete timer_;
        timer_ = nullptr;
    }
    running_ = false;
}

void ScannerThread::setIdle(bool idle)
{
    if (idle == idle_)
        return;
    idle_ = idle;
    idleChanged();
}

void ScannerThread::postExtract()
{
    QMetaObject::invokeMethod(this, "extractEvent", Qt::QueuedConnection);
}

void ScannerThread::extractEvent()
{
    if (thread_->isInterruptionRequested())
        return;
    beforeExtract();
    extract();
    afterExtract();
    if (!idle_ && timer_)
        timer_->start(throttle_);
}

void ScannerThread::setThrottle(int milliseconds)
{
    if (isOwnThread())
        internalSetThrottle(milliseconds);
    else
        QMetaObject::invokeMethod(this, "internalSetThrottle", Qt::QueuedConnection, Q_ARG(int, milliseconds));
}

void ScannerThread::throttleUp(int milliseconds)
{
    if (isOwnThread())
        internalThrottleUp(milliseconds);
    else
        QMetaObject::invokeMethod(this, "internalThrottleUp", Qt::QueuedConnection, Q_ARG(int, milliseconds));
}

void ScannerThread::internalSetThrottle(int t)
{
    if (t == throttle_)
        return;
    const bool active = timer_ && timer_->isActive();
    if (timer_)
        timer_->stop();
    throttle_ = t;
    if (active)
        timer_->start(t);
}

void ScannerThread::internalThrottleUp(int t)
{
    if (t < throttle_)
        internalSetThrottle(t);
}

void ScannerThread::setHotPath(FolderString fk)
{
    QMutexLocker lock(&hotPathMutex_);
    // Folder identity follows the file system: a folder that differs only
    // in case is another folder.
    if (fk == hotPath_)
        return;
    hotPath_ = fk;
    emit hotPathChanged(fk);
}

FolderString ScannerThread::hotPath() const
{
    QMutexLocker lock(&hotPathMutex_);
    return hotPath_;
}
