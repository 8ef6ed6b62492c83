#pragma once

#include "KMeansCluster.h"

#include <QString>

#include <cstdint>
#include <vector>

// K-means clustering of points of any dimension. The initial centres are K
// distinct points drawn by the object's own generator, seeded from `seed`,
// so equal inputs and seeds give equal clusters. Each iteration moves every
// point to its nearest centre (ties to the lower cluster) and every centre
// to the mean of its members, until nothing moves or max_iterations is
// reached.
class KMeans
{
public:
    KMeans(int32_t K, int32_t max_iterations, QString name, uint32_t seed = 1);

    // The iterations run; 0 (and nothing changed) when there are fewer
    // points than clusters, K or max_iterations is below 1, or the points do
    // not all have the first point's dimension count.
    int run(std::vector<KMeansPoint>& points);

    // The id of the cluster nearest to the point.
    int nearestCluster(KMeansPoint const& point) const;

    int32_t K = 0;
    int32_t max_iterations = 0;
    int32_t dimensions = 0;
    int32_t point_count = 0;
    uint32_t seed = 1;
    std::vector<KMeansCluster> clusters;
    QString name;
};
