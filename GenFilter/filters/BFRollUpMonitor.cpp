/*
 * Hands the parent to QObject, which deletes the monitor with it.
 */
#include "BFRollUpMonitor.h"

BFRollUpMonitor::BFRollUpMonitor(QObject* parent)
    : QObject(parent)
{
}

BFRollUpMonitor::~BFRollUpMonitor() = default;
