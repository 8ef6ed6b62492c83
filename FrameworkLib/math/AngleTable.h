#pragma once

#include <memory>

// Samples of a function over 0 .. 2π; entry i stands for i * step.
struct AngleTable
{
    std::unique_ptr<float[]> data;
    int size = 0;
    float step = 0.0f;

    void release()
    {
        data.reset();
        size = 0;
        step = 0.0f;
    }
};
