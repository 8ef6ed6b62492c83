#pragma once

#include "KMeansPoint.h"

#include <cstdint>
#include <vector>

// One cluster of the k-means clustering: its id, centre and members.
class KMeansCluster
{
public:
    // A cluster centred on the point, which joins it as its only member.
    KMeansCluster(int32_t id, KMeansPoint& point);

    // Removes the first member with the id; false when there is none.
    bool removePoint(int32_t pointId);

    int32_t id = 0;
    std::vector<float> centre;
    std::vector<KMeansPoint> members;
};
