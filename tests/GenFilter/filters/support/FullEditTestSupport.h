#pragma once

#include "BFImageBuffer.h"
#include "IntRect.h"

#include <gtest/gtest.h>

#include <memory>

class MediaParams;

// Registers the edit parameters once per test process.
void registerFullEditParameters();

// A fixture whose tests run with the edit parameters registered.
class FullEditTest : public ::testing::Test
{
protected:
    void SetUp() override { registerFullEditParameters(); }
};

// An image of the colour space with samples that vary across it: 1, 2 or 4
// bytes per sample (16-bit full scale 32768, float 0..1).
std::shared_ptr<BFImageBuffer> makeTestImage(const IntRect& area, int bytesPerSample, int colorSpace,
                                             bool alpha = false);

// True when both images hold the same samples over a's area.
bool sameSamples(const BFImageBuffer& a, const BFImageBuffer& b);
