#include "FileOperationMinder.h"

FileOperationMinder::FileOperationMinder(QObject* parent)
    : QObject(parent)
{
}

void FileOperationMinder::operationBegan(QString operation)
{
    operation_ = operation;
    inProgress_ = true;
    emit inProgressChanged(true, operation_);
}

void FileOperationMinder::operationEnded()
{
    inProgress_ = false;
    emit inProgressChanged(false, operation_);
    operation_.clear();
}
