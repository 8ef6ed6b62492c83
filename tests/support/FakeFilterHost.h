#pragma once

#include "FilterHost.h"

#include <memory>

// A filter host whose launch mode and main-window edit the test sets.
class FakeFilterHost : public FilterHost
{
public:
    int mode = Standalone;
    std::shared_ptr<const MediaParams> params;
    int launchMode() const override { return mode; }
    std::shared_ptr<const MediaParams> mainWindowParameters() const override { return params; }
};
