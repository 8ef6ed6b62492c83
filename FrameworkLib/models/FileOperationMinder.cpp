/*
 * Counts running operations by name and in total, and signals only when a count leaves or returns
 * to zero, the name's own signal coming before the overall one.
 */
#include "FileOperationMinder.h"

#include "LogToConsole.h"

FileOperationMinder::FileOperationMinder(QObject* parent)
    : QObject(parent)
{
}

void FileOperationMinder::operationBegan(QString operation)
{
    const int count = ++counts_[operation];
    ++total_;
    if (count == 1)
        emit runningChanged(operation, true);
    if (total_ == 1)
        emit inProgressChanged(true, operation);
}

void FileOperationMinder::operationEnded(QString operation)
{
    const auto found = counts_.find(operation);
    if (found == counts_.end()) {
        LogToConsole(QStringLiteral("[Warning] - FileOperationMinder: '%1' ended without having begun").arg(operation));
        return;
    }
    // Both counts change before any signal goes out, so slots that ask inProgress or isRunning get
    // the new state.
    --total_;
    if (--found.value() == 0) {
        counts_.erase(found);
        emit runningChanged(operation, false);
    }
    if (total_ == 0)
        emit inProgressChanged(false, operation);
}
