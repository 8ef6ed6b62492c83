/*
 * Starts a cluster by marking the caller's point with its id and storing a copy; removing a member
 * leaves the centre as it was.
 */
#include "KMeansCluster.h"

#include <algorithm>

KMeansCluster::KMeansCluster(int32_t id_, KMeansPoint& point) : id(id_), centre(point.values)
{
    point.cluster = id_;
    members.push_back(point);
}

bool KMeansCluster::removePoint(int32_t pointId)
{
    auto const it =
        std::find_if(members.begin(), members.end(), [pointId](KMeansPoint const& p) { return p.id == pointId; });
    if (it == members.end())
        return false;
    members.erase(it);
    return true;
}
