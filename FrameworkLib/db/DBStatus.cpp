/*
 * Holds the catalog's status bits in one number and signals only when that number really changes.
 */
#include "DBStatus.h"

DBStatus::DBStatus(QObject* parent)
    : QObject(parent)
{
}

void DBStatus::setStatus(int status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void DBStatus::addStatus(int bits)
{
    if ((m_status | bits) == m_status)
        return;
    m_status |= bits;
    emit statusChanged();
}
