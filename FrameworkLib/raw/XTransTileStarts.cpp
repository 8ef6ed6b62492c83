#include "XTransTileStarts.h"

std::vector<int> xtransTileStarts(int extent, int tileSize, int overlap)
{
    std::vector<int> starts;
    for (int start = 3; start < extent - 19; start += tileSize - overlap)
    {
        starts.push_back(start);
        // A tile that reaches the edge is the last; with the usual overlap
        // of 16 no further start would come before extent - 19 anyway.
        if (extent - start < tileSize + 4)
            break;
    }
    return starts;
}
