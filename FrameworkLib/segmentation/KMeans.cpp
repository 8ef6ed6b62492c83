/*
 * Clusters points in rounds. run draws K starting centres, then alternates between giving points
 * the id of their nearest cluster and moving centres to the mean of their members. Cluster ids
 * start at 1 and equal the position in `clusters` plus one, which the regrouping relies on. The
 * clusters of the last run stay in the object, so nearestCluster can sort further points
 * afterwards.
 */
#include "KMeans.h"

#include <cmath>
#include <random>
#include <set>

KMeans::KMeans(int32_t K_, int32_t max_iterations_, QString name_, uint32_t seed_)
    : K(K_), max_iterations(max_iterations_), seed(seed_), name(std::move(name_))
{
}

// Answers 0 while there are no clusters. The point may not have more dimensions than the centres,
// whose values are read unchecked.
int KMeans::nearestCluster(KMeansPoint const& point) const
{
    if (clusters.empty())
        return 0;
    if (point.dimensions == 0)
        return clusters.front().id;
    int best = clusters.front().id;
    float bestDistance = 0.0f;
    for (size_t c = 0; c < clusters.size(); ++c) {
        std::vector<float> const& centre = clusters[c].centre;
        float distance = 0.0f;
        if (point.dimensions == 1) {
            distance = std::fabs(centre[0] - point.values[0]);
        } else {
            for (int d = 0; d < point.dimensions; ++d) {
                float const delta = centre[size_t(d)] - point.values[size_t(d)];
                distance += delta * delta;
            }
            distance = std::sqrt(distance);
        }
        if (c == 0 || distance < bestDistance) {
            bestDistance = distance;
            best = clusters[c].id;
        }
    }
    return best;
}

int KMeans::run(std::vector<KMeansPoint>& points)
{
    // Fewer points than K would also keep the search for an undrawn index below from ever ending.
    if (K < 1 || max_iterations < 1 || points.size() < size_t(K))
        return 0;
    int32_t const dims = points.front().dimensions;
    for (KMeansPoint const& p : points)
        if (p.dimensions != dims || p.values.size() != size_t(dims))
            return 0;
    point_count = int32_t(points.size());
    dimensions = dims;
    clusters.clear();

    std::mt19937 generator(seed);
    std::uniform_int_distribution<size_t> pick(0, points.size() - 1);
    std::set<size_t> drawn;
    for (int32_t x = 1; x <= K; ++x) {
        size_t index = pick(generator);
        while (drawn.count(index))
            index = pick(generator);
        drawn.insert(index);
        clusters.emplace_back(x, points[index]);
    }

    int iteration = 0;
    while (true) {
        ++iteration;
        bool done = true;
        // Each thread writes only its own points and nearestCluster only reads, so `done` is the
        // one shared result.
        int const n = int(points.size());
#pragma omp parallel for num_threads(16) schedule(static) reduction(&& : done)
        for (int i = 0; i < n; ++i) {
            int const nearest = nearestCluster(points[size_t(i)]);
            if (nearest != points[size_t(i)].cluster) {
                points[size_t(i)].cluster = nearest;
                done = false;
            }
        }
        for (KMeansCluster& cluster : clusters)
            cluster.members.clear();
        for (KMeansPoint const& point : points)
            clusters[size_t(point.cluster - 1)].members.push_back(point);
        // Sums in member order, so the centres do not depend on thread timing.
        for (KMeansCluster& cluster : clusters) {
            // An empty cluster keeps its old centre, as there is no mean to take.
            if (cluster.members.empty())
                continue;
            for (int d = 0; d < dims; ++d) {
                float sum = 0.0f;
                for (KMeansPoint const& member : cluster.members)
                    sum += member.values[size_t(d)];
                cluster.centre[size_t(d)] = sum / float(cluster.members.size());
            }
        }
        // Values 1, 2, 9 with starting centres 1 and 2 give centres 1 and 5.5, then 1.5 and 9, and
        // the third round moves nothing: 3 is returned.
        if (done || iteration >= max_iterations)
            return iteration;
    }
}
