#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "BFImageBuffer.h"
#include "Image.h"
#include "ProgressAbortDelegate.h"
#include "RenderHost.h"

namespace amplon::test {

// One of Amplon's settings for the length of a test.
class ScopedAmplonSetting
{
public:
    ScopedAmplonSetting(QString const& key, QVariant const& value) : name(key)
    {
        QSettings(QStringLiteral("Lumivane Software"), QStringLiteral("amplon3")).setValue(name, value);
    }
    ~ScopedAmplonSetting() { QSettings(QStringLiteral("Lumivane Software"), QStringLiteral("amplon3")).remove(name); }

private:
    QString name;
};

// Records the progress a render reports and answers abort requests from a
// chosen report on (0: never).
class RecordingDelegate : public ProgressAbortDelegate
{
public:
    bool AbortRequested() override
    {
        ++questions;
        return abortFromQuestion > 0 && questions >= abortFromQuestion;
    }
    void UpdateProgress(double fraction) override { reports.push_back(fraction); }

    int abortFromQuestion = 0;
    int questions = 0;
    std::vector<double> reports;
};

// A host that holds an 8- or 16-bit source and records every block written,
// copying it into its own output image.
class RecordingHost : public RenderHost
{
public:
    explicit RecordingHost(std::shared_ptr<BFImageBuffer> sourceImage, std::shared_ptr<BFImageBuffer> outputImage)
        : source(std::move(sourceImage)), output(std::move(outputImage))
    {
    }

    int bytesPerChannel() override { return source->bytesPerSample; }
    BFResult readScaledInputPixels(BFImageBuffer& buffer, Vector2<int> const&) override
    {
        buffer.CopyFrom(buffer.area, *source);
        return BFResult(BFResult::kSuccess);
    }
    BFResult writeOutputPixels(BFImageBuffer& rendered) override
    {
        written.push_back(rendered.area);
        output->CopyFrom(rendered.area, rendered);
        return BFResult(BFResult::kSuccess);
    }
    bool hasMask() override { return false; }
    BFResult readMaskPixels(IntRect const&, BFImageBuffer&) override { return BFResult(BFResult::kFailure); }

    std::shared_ptr<BFImageBuffer> source;
    std::shared_ptr<BFImageBuffer> output;
    std::vector<IntRect> written;
};

// Byte-for-byte equality of two images' common area.
inline bool SamePixels(BFImageBuffer const& a, BFImageBuffer const& b)
{
    if (!(a.area == b.area) || a.pixelStride != b.pixelStride)
        return false;
    size_t const bytes = size_t(a.area.Width()) * size_t(a.pixelStride);
    for (int y = a.area.top; y < a.area.bottom; ++y)
    {
        auto const* p = static_cast<char const*>(a(Vector2<int>(a.area.left, y), 0));
        auto const* q = static_cast<char const*>(b(Vector2<int>(b.area.left, y), 0));
        if (std::memcmp(p, q, bytes) != 0)
            return false;
    }
    return true;
}

} // namespace amplon::test
