/*
 * Sets up the luminance samples the mesh is costed on and the measures taken from them. A raw
 * pointer and a row stride lead either into an image the mesh owns or straight into the guide, so
 * the one in use has to stay alive while costs are taken. The edge cost compares the luminance
 * slopes of the two triangles at an edge.
 */
#pragma once

// Members of TriangleMesh<T> (TriangleMesh.h): the luminance image and the
// measures of the mesh on it.

namespace amplon {

template <typename T>
std::shared_ptr<SingleChannelImage<T>> TriangleMesh<T>::InstallLuminance()
{
    // Made before it replaces the old one, so a failed allocation keeps it.
    auto image = std::make_shared<SingleChannelImage<T>>(source.area);
    // The shared pointer owns the samples and lumData and lumStride only view them, so the three
    // change together. The samples still have to be filled by the caller, through the returned
    // image.
    luminance = image;
    lumData = image->SampleAt(image->area.left, image->area.top);
    lumStride = image->rowStep;
    return image;
}

template <typename T>
void TriangleMesh<T>::BuildLuminanceImage(AbortTester& abort)
{
    auto image = InstallLuminance();
    PixelOrganization const& org = source.organization;
    IntRect const& r = image->area;
    for (int y = r.top; y < r.bottom; ++y)
    {
        abort.ThrowIfAbortRequested();
        T const* p = source.PixelAt(r.left, y);
        T* out = image->SampleAt(r.left, y);
        for (int x = r.left; x < r.right; ++x, p += source.pixelStep, ++out)
            *out = GrayValue(org, p);
    }
}

template <typename T>
void TriangleMesh<T>::MakeLuminance(AbortTester& abort)
{
    if constexpr (!std::is_same_v<T, float>)
        if (guideIsSourceGrey && guide.area == source.area && guide.pixelStep == 1)
        {
            // The guide's own samples are borrowed and any owned image is let go. The pixel step
            // must be 1 because only a row stride is kept beside lumData.
            luminance.reset();
            lumData = guide.SampleAt(guide.area.left, guide.area.top);
            lumStride = guide.rowStep;
            return;
        }
    auto image = InstallLuminance();
    if constexpr (std::is_same_v<T, float>)
        FillLuminanceFromSource(source, *image, abort);
    else
        GreyPlaneFromImage(source, *image, abort);
}

template <typename T>
void TriangleMesh<T>::FillLuminanceFromSource(Image<float> const& from, SingleChannelImage<float>& target,
                                              AbortTester& abort)
{
    PixelOrganization const& org = from.organization;
    // Grey 0.25 at alpha 0.5 becomes 0.5, while a pixel of alpha 0 keeps its grey undivided. With
    // no alpha channel, p[alpha] is never read.
    bool const divide = org.hasAlpha && org.alphaMode == 0;
    int const alpha = org.AlphaIndex();
    IntRect const& r = target.area;
    for (int y = r.top; y < r.bottom; ++y)
    {
        abort.ThrowIfAbortRequested();
        float const* p = from.PixelAt(r.left, y);
        float* out = target.SampleAt(r.left, y);
        for (int x = r.left; x < r.right; ++x, p += from.pixelStep, ++out)
        {
            float g = GrayValue(org, p);
            if (divide && p[alpha] != 0.0f)
                g /= p[alpha];
            *out = g;
        }
    }
    abort.ThrowIfAbortRequested();
}

template <typename T>
bool TriangleMesh<T>::IsStrictlyConvex(Vector2<int> const* c)
{
    return OneSign(Turn(c[0], c[1], c[2]), Turn(c[1], c[2], c[3]), Turn(c[2], c[3], c[0]), Turn(c[3], c[0], c[1]));
}

template <typename T>
double TriangleMesh<T>::EdgeCost(Vector2<int> const& a, Vector2<int> const& b, Vector2<int> const& c,
                                 Vector2<int> const& d) const
{
    auto sample = [this](Vector2<int> const& p) { return CostVertex{0, p, Luminance(p.x, p.y)}; };
    return EdgeCostOf(sample(a), sample(b), sample(c), sample(d));
}

template <typename T>
double TriangleMesh<T>::EdgeCostOf(CostVertex const& a, CostVertex const& b, CostVertex const& c,
                                   CostVertex const& d) const
{
    double const ax = a.p.x, ay = a.p.y, az = a.z;
    double const bx = b.p.x, by = b.p.y, bz = b.z;
    double const cx = c.p.x, cy = c.p.y, cz = c.z;
    double const dx = d.p.x, dy = d.p.y, dz = d.z;
    // u = a - b, v = d - b, w = c - b; N1 = u x v, N2 = v x w.
    double const ux = ax - bx, uy = ay - by, uz = az - bz;
    double const vx = dx - bx, vy = dy - by, vz = dz - bz;
    double const wx = cx - bx, wy = cy - by, wz = cz - bz;
    // The shared edge is b-d, and a and c must lie on either side of it, which makes n1z * n2z
    // positive. With b (0, 0) and d (1, 1) at 0, and a (1, 0) and c (0, 1) at 10, the normals are
    // (-10, 10, 1) and (10, -10, 1) and the cost is 200 + 200 = 400; with c at -10 the slopes
    // agree and it is 0.
    double const n1x = uy * vz - uz * vy, n1y = uz * vx - ux * vz, n1z = ux * vy - uy * vx;
    double const n2x = vy * wz - vz * wy, n2y = vz * wx - vx * wz, n2z = vx * wy - vy * wx;
    return (std::sqrt((n1x * n1x + n1y * n1y) * (n2x * n2x + n2y * n2y)) - n1x * n2x - n1y * n2y) / (n1z * n2z);
}

template <typename T>
double TriangleMesh<T>::DiagonalWeight(Vector2<double> const& v)
{
    // A vector along an axis weighs 0 and (0.6, 0.8) weighs 0.96.
    return std::min(1.0, 2.0 * std::fabs(v.x) * std::fabs(v.y));
}

} // namespace amplon
