/*
 * Backs the grabbers' claims with one hash, which grab() fills and release() empties; a null
 * grabber is ignored.
 */
#include "ContextGrabberTable.h"

#include "ContextGrabber.h"

ContextGrabberTable& ContextGrabberTable::instance()
{
    static ContextGrabberTable table;
    return table;
}

void ContextGrabberTable::setGrabber(ContextGrabber* grabber)
{
    if (grabber)
        grabbers_.insert(grabber->context(), grabber);
}

int ContextGrabberTable::removeGrabber(const QString& context)
{
    return grabbers_.remove(context);
}
