#pragma once

#include <new>
#include <string>

// A raster that could not be had because the disk its temporary file goes
// on has no room (RasterFileMemory): out of memory to whoever catches
// std::bad_alloc, with the reason for whoever reports it.
class RasterSpaceExhausted : public std::bad_alloc
{
public:
    explicit RasterSpaceExhausted(std::string reason) : reason_(std::move(reason)) {}
    const char* what() const noexcept override { return reason_.c_str(); }

private:
    std::string reason_;
};
