#pragma once

#include "ImageIO2.h"

#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>
#include <memory>

// A reader that makes its image in memory: RGB, 8 bits, the given size (or
// the requested size of a reduced read), every sample `value`. A gate holds
// reads until it is opened or the read's job is aborted.
class MemoryImageIO2 : public ImageIO2
{
public:
    struct Gate {
        QMutex mutex;
        QWaitCondition opened;
        bool open = false;
        std::atomic<int> waiting{0};
        void release()
        {
            QMutexLocker locker(&mutex);
            open = true;
            opened.wakeAll();
        }
    };
    enum Behaviour { Succeed, Fail, ThrowBadAlloc, ThrowError, SucceedWithoutPixels };

    MemoryImageIO2(const QString& path, int width, int height, Behaviour behaviour = Succeed,
                   std::shared_ptr<Gate> gate = {});

    ReadImageResult readImage(BFImageBufferPtr& output, const ReadImageOptions& options) override;

    static std::atomic<int> reads;
    // The memory budget the last read was given.
    static std::atomic<uint64_t> lastBudget;

private:
    int width_;
    int height_;
    Behaviour behaviour_;
    std::shared_ptr<Gate> gate_;
};
