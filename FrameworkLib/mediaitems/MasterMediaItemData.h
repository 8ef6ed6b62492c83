#pragma once

#include <QUuid>

#include <atomic>
#include <memory>

// What every edit of one master shares: the master's id, how many virtual
// copies were made from any of its edits (the next is "Copy N" with N one
// more), and whether its source image was decoded in the camera colour
// space. Copies on different threads share it, so the counter and the flag
// change atomically.
class MasterMediaItemData : public std::enable_shared_from_this<MasterMediaItemData>
{
public:
    explicit MasterMediaItemData(const QUuid& masterId = QUuid());

    QUuid masterId() const { return m_masterId; }

    int copyCounter() const { return m_copyCounter.load(); }
    // Counts one more copy and returns the new count.
    int addCopy() { return ++m_copyCounter; }

    // Set once the decoded source reported the camera colour space; never cleared.
    bool inColorspaceCamera() const { return m_inColorspaceCamera.load(); }
    void setInColorspaceCamera() { m_inColorspaceCamera.store(true); }

private:
    const QUuid m_masterId;
    std::atomic<int> m_copyCounter { 0 };
    std::atomic<bool> m_inColorspaceCamera { false };
};

using MasterMediaItemDataPtr = std::shared_ptr<MasterMediaItemData>;
