#include "XTransTileStarts.h"

std::vector<int> xtransTileStarts(int extent, int tileSize)
{
    std::vector<int> starts;
    for (int start = 3; start < extent - 19; start += tileSize - 16)
        starts.push_back(start);
    return starts;
}
