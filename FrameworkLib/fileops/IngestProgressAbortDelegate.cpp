/*
 * Forwards progress values unchanged as a signal; an abort change is signalled only when it is
 * true.
 */
#include "IngestProgressAbortDelegate.h"

IngestProgressAbortDelegate::IngestProgressAbortDelegate(QObject* parent)
    : QObject(parent)
{
}

void IngestProgressAbortDelegate::UpdateProgress(double d)
{
    emit updateRequested(d);
}

void IngestProgressAbortDelegate::AbortRequestedChanged(bool aborted)
{
    if (aborted)
        emit abortRequested();
}
