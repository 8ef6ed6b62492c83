/*
 * Claims the context by storing itself in the table and gives it up on destruction. Both calls
 * check isGrabbing() first, so a grabber that was displaced leaves the newer holder's entry alone
 * when it goes.
 */
#include "ContextGrabber.h"

#include "ContextGrabberTable.h"

ContextGrabber::ContextGrabber(ContextGrabberTable* table, const QString& context, QObject* parent)
    : QObject(parent), table_(table ? table : &ContextGrabberTable::instance()), context_(context)
{
}

ContextGrabber::~ContextGrabber()
{
    release();
}

void ContextGrabber::grab()
{
    if (!isGrabbing())
        table_->setGrabber(this);
}

void ContextGrabber::release()
{
    if (isGrabbing())
        table_->removeGrabber(context_);
}

bool ContextGrabber::isGrabbing() const
{
    return table_->grabber(context_) == this;
}

void ContextGrabber::requestAction(int key, Qt::KeyboardModifiers modifiers)
{
    emit actionRequested(key, modifiers);
}
