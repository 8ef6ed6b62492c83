#include "XTransTileStarts.h"

std::vector<int> xtransTileStarts(int extent, int tileSize, int overlap)
{
    std::vector<int> starts;
    for (int start = 3; start < extent - 19; start += tileSize - overlap)
        starts.push_back(start);
    return starts;
}
