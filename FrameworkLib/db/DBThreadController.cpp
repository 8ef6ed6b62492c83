/*
 * Passes a queued quit request on to the thread's quit protocol.
 */
#include "DBThreadController.h"

#include "DBThread.h"

DBThreadController::DBThreadController(DBThread* thread)
    : m_thread(thread)
{
}

void DBThreadController::quit()
{
    m_thread->internalQuit();
}
