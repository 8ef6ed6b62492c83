#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "Vector2.h"

// Half-open integer rectangle: columns left .. right - 1, rows top .. bottom - 1.
// Empty when right <= left or bottom <= top; operations that produce an empty
// result store the canonical (0, 0, 0, 0).
struct IntRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr IntRect() = default;
    constexpr IntRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    constexpr IntRect(Vector2<int> const& upperLeft, Vector2<int> const& lowerRight)
        : left(upperLeft.x), top(upperLeft.y), right(lowerRight.x), bottom(lowerRight.y) {}

    // The shared (0, 0, 0, 0) rectangle.
    static IntRect const& Empty();

    // ---- Setting
    void Set(int l, int t, int r, int b);
    void Set(Vector2<int> const& upperLeft, Vector2<int> const& lowerRight);
    void Set(IntRect const& other);
    void SetUpperLeft(Vector2<int> const& p);
    void SetLowerRight(Vector2<int> const& p);
    void SetSize(Vector2<int> const& size);
    void MakeEmpty();
    void Normalize();

    bool operator==(IntRect const& o) const;
    bool operator!=(IntRect const& o) const { return !(*this == o); }

    // ---- Plain accessors
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    Vector2<int> Size() const { return Vector2<int>(right - left, bottom - top); }
    Vector2<int> UpperLeft() const { return Vector2<int>(left, top); }
    Vector2<int> LowerRight() const { return Vector2<int>(right, bottom); }
    // (right - 1, bottom - 1).
    Vector2<int> LastPixel() const { return Vector2<int>(right - 1, bottom - 1); }
    // Pixel count in 64 bits; 0 for an empty rectangle.
    int64_t Area() const;
    // (left + (width - 1) / 2, top + (height - 1) / 2) in double.
    Vector2<double> Center() const;

    // ---- Queries
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool AtOrigin() const { return left == 0 && top == 0; }
    bool EnclosedBy(IntRect const& other) const;
    bool Overlaps(IntRect const& other) const;

    bool InsideForInterpolation(Vector2<double> const& p) const;
    bool InsideForInterpolation(Vector2<float> const& p) const;
    bool InsideForInterpolation(Vector2<fixdec> const& p) const;
    // left + margin - 1 <= x < right - margin (likewise y).
    bool InsideForInterpolation(Vector2<double> const& p, int margin) const;

    double From_Edge(Vector2<double> p) const;
    double From_Edge_Signed(Vector2<double> p) const;

    Vector2<int> NearestInside(Vector2<int> const& p) const;
    Vector2<double> NearestInside(Vector2<double> const& p) const;
    Vector2<float> NearestInside(Vector2<float> const& p) const;

    Vector2<double> ReflectInside(Vector2<double> const& p) const;
    Vector2<float> ReflectInside(Vector2<float> const& p) const;
    Vector2<int> ReflectInside(Vector2<int> const& p) const;

    // Tile operations: the tile size is (width, height); the position is ignored.
    Vector2<double> NearestInTile(Vector2<double> const& p, Vector2<double> const& q) const;
    Vector2<double> DifferenceInTile(Vector2<double> const& p, Vector2<double> const& q) const;
    double DistanceSquaredInTile(Vector2<double> const& p, Vector2<double> const& q) const;

    // ---- Moving, growing, combining
    void Offset(Vector2<int> const& v);
    IntRect OffsetEx(Vector2<int> const& v) const;
    IntRect Shifted(Vector2<int> const& v) const;
    IntRect OffsetToOrigin() const;
    void CenterOn(IntRect const& other);

    void Expand(int n);
    void Expand(int dx, int dy);
    void Expand(Vector2<int> const& v);
    IntRect Expanded(int n) const;
    IntRect Expanded(int dx, int dy) const;
    IntRect Expanded(Vector2<int> const& v) const;

    IntRect Intersection(IntRect const& other) const;
    void Intersect(IntRect const& other);
    IntRect Union(IntRect const& other) const;
    void FitInside(IntRect const& bounds);
    void TightCalculationArea(IntRect const& other, int const& margin);

    // ---- Scaling (divisors and zoom factors must be non-zero)
    void Scale(int s);
    void Scale(int sx, int sy);
    void Divide(int d);
    void Divide(int dx, int dy);
    // Multiplies by the reciprocal and rounds outward.
    void Divide(double d);
    void Divide(double dx, double dy);
    IntRect ScaledWithRounding(double s) const;
    IntRect ScaledWithRounding(double sx, double sy) const;
    void ZoomOut(int z);
    void ZoomIn(int z);
    void ZoomOutSafe(int z);
    void ZoomOutSafe(int z, IntRect const& limit);
    // Angle in radians; integer bounds of the corners turned about centre.
    void RotateAndBound(double angle, Vector2<int> const& centre);

    // ---- Division and coverage (BFRect.cpp)
    // Blocks of about size x size, row-major. A rectangle narrower or lower than
    // half a block (an empty one included) is one block, itself. Empty list for
    // size <= 0 or a side negative by more than half a block.
    std::vector<IntRect> DivideIntoBlocks(int size) const;
    // At most count full-width strips, top to bottom. Empty list for count 0 or no rows.
    std::vector<IntRect> DivideIntoHorizontalStrips(unsigned int count) const;
    // Exactly count nearly square pieces. Empty list for count 0.
    std::vector<IntRect> DivideIntoSquares(unsigned int count) const;
    // Up to four pieces of area outside covered, never overlapping.
    static std::vector<IntRect> NotCovered(IntRect const& area, IntRect const& covered);
    // Called on the tile: the pieces of rect folded into it with wrap-around.
    std::vector<IntRect> WrapInTile(IntRect const& rect) const;
};

// (left, top, right, bottom), for logs and test failures.
std::ostream& operator<<(std::ostream& os, IntRect const& r);
