#pragma once

#include <memory>
#include <string>

class MessageQueue;

// One channel queue: 10 slots of 768 bytes, created or opened by name.
class ProxyQueue
{
public:
    static constexpr int Capacity = 10;
    static constexpr int SlotSize = 768;

    ProxyQueue(const std::string& name, bool create);

    MessageQueue& queue() const { return *m_queue; }

private:
    std::shared_ptr<MessageQueue> m_queue;
};
