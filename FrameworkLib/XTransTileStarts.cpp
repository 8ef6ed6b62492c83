#include "XTransTileStarts.h"

std::vector<int> xtransTileStarts(int extent)
{
    std::vector<int> starts;
    for (int start = 3; start < extent - 19; start += kXTransTileStep)
        starts.push_back(start);
    return starts;
}
