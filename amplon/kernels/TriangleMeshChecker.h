#pragma once

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>

namespace amplon {

template <typename T>
class TriangleMesh;

// The mesh's invariants, checked in full: edge i of each triangle joins its
// vertices i and i + 1, every edge lists the triangles that hold it (both,
// inside the area) and has two distinct ends, and the far vertices of an
// edge's two triangles lie strictly on either side of it (the swap's costs
// rely on that). Debug builds and the
// tests run it after every accepted swap.
template <typename T>
class TriangleMeshChecker
{
public:
    // The first broken invariant in words; empty when the mesh is sound.
    static std::string FirstViolation(TriangleMesh<T> const& mesh)
    {
        std::ostringstream out;
        for (int e = 0; e < mesh.edgeCount; ++e)
        {
            auto const ev = mesh.EdgeVertices(e);
            if (!(ev[0] < ev[1]))
            {
                out << "edge " << e << " holds its larger vertex first";
                return out.str();
            }
            auto const& et = mesh.Triangles(e);
            for (int t : et)
                if (t >= 0 && !Holds(mesh, t, e))
                {
                    out << "edge " << e << " lists triangle " << t << " that does not hold it";
                    return out.str();
                }
            if (et[0] >= 0 && et[0] == et[1])
            {
                out << "edge " << e << " lists triangle " << et[0] << " twice";
                return out.str();
            }
            if (et[0] >= 0 && et[1] >= 0 && !Separates(mesh, e))
            {
                out << "edge " << e << " has its two triangles on one side or flat";
                return out.str();
            }
        }
        for (int t = 0; t < mesh.triangleCount; ++t)
        {
            auto const& tv = mesh.Vertices(t);
            auto const& te = mesh.Edges(t);
            for (int i = 0; i < 3; ++i)
            {
                int const p = std::min(tv[size_t(i)], tv[size_t((i + 1) % 3)]);
                int const q = std::max(tv[size_t(i)], tv[size_t((i + 1) % 3)]);
                int const e = te[size_t(i)];
                if (e < 0 || e >= mesh.edgeCount || mesh.EdgeVertices(e) != typename TriangleMesh<T>::Pair{p, q})
                {
                    out << "triangle " << t << " has no edge " << i << " joining " << p << " and " << q;
                    return out.str();
                }
            }
            for (int e : te)
            {
                auto const& et = mesh.Triangles(e);
                if (et[0] != t && et[1] != t)
                {
                    out << "triangle " << t << " holds edge " << e << " that does not list it";
                    return out.str();
                }
            }
        }
        return std::string();
    }

private:
    static bool Separates(TriangleMesh<T> const& mesh, int e)
    {
        auto const ev = mesh.EdgeVertices(e);
        auto const& et = mesh.Triangles(e);
        auto const p = mesh.Point(ev[0]), q = mesh.Point(ev[1]);
        auto side = [&](int t) {
            auto const r = mesh.Point(mesh.FarVertex(t, e));
            return int64_t(q.x - p.x) * (r.y - p.y) - int64_t(q.y - p.y) * (r.x - p.x);
        };
        int64_t const a = side(et[0]), b = side(et[1]);
        return (a > 0 && b < 0) || (a < 0 && b > 0);
    }
    static bool Holds(TriangleMesh<T> const& mesh, int t, int e)
    {
        for (int z : mesh.Edges(t))
            if (z == e)
                return true;
        return false;
    }
};

} // namespace amplon
