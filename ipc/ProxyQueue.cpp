#include "ProxyQueue.h"

#include "IPCOpenMode.h"
#include "MessageQueue.h"

ProxyQueue::ProxyQueue(const std::string& name, bool create)
    : m_queue(create ? std::make_shared<MessageQueue>(Create_Only, name, Capacity, SlotSize)
                     : std::make_shared<MessageQueue>(Open_Only, name))
{
}
