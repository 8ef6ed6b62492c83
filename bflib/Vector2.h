/*
 * Provides a fixed-point number and a two-component vector that works over it as well as over the
 * built-in number types. fixdec does its arithmetic on the raw integer, widening to 64 bits where
 * two raw values are multiplied or divided. Vector2 applies the operators of its component type to
 * x and y, so rounding and overflow follow that type.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <ostream>

// Signed 16.16 fixed-point number: the value v is held as the integer v * 65536,
// so the integer coordinate n is stored as n << 16.
struct fixdec
{
    static constexpr int kFractionBits = 16;
    // Must stay equal to 1 << kFractionBits: shifts use one constant, masks and scaling the other.
    static constexpr int32_t kOne = 65536;

    int32_t raw = 0;

    constexpr fixdec() = default;
    // Integer value n (not a raw representation): stored as n * 65536.
    constexpr explicit fixdec(int n) : raw(static_cast<int32_t>(static_cast<uint32_t>(n) << kFractionBits)) {}
    // Real value, rounded to the nearest representable step.
    explicit fixdec(double v) : raw(static_cast<int32_t>(std::lround(v * kOne))) {}
    explicit fixdec(float v) : fixdec(static_cast<double>(v)) {}

    static constexpr fixdec FromRaw(int32_t r)
    {
        // Takes r as it is, without scaling: 32768 becomes 0.5, whereas fixdec(32768) would mean
        // the whole number.
        fixdec f;
        f.raw = r;
        return f;
    }

    // Whole part, rounded toward minus infinity.
    constexpr int Floor() const { return raw >> kFractionBits; }
    // Fraction in 0 .. 65535.
    constexpr int Fraction() const { return raw & (kOne - 1); }
    // Exact, since a double holds every 32-bit integer and dividing by a power of two loses
    // nothing.
    constexpr double ToDouble() const { return raw / 65536.0; }

    // Floors, unlike a cast from double to int: -1.5 (raw -98304) gives -2, not -1.
    explicit operator int() const { return Floor(); }
    explicit operator double() const { return ToDouble(); }
    explicit operator float() const { return static_cast<float>(ToDouble()); }

    constexpr fixdec operator-() const { return FromRaw(-raw); }
    // Both operands share one scale, so raw values add directly. The sum must stay within -32768
    // up to just below 32768.
    constexpr fixdec operator+(fixdec o) const { return FromRaw(raw + o.raw); }
    constexpr fixdec operator-(fixdec o) const { return FromRaw(raw - o.raw); }
    constexpr fixdec operator*(fixdec o) const
    {
        // The raw product carries 32 fraction bits, and the shift drops 16 of them, rounding down.
        // 1.5 * 2.25 is 98304 * 147456 >> 16 = 221184, which is 3.375.
        return FromRaw(static_cast<int32_t>((static_cast<int64_t>(raw) * o.raw) >> kFractionBits));
    }
    constexpr fixdec operator/(fixdec o) const
    {
        // Scaled up before dividing to keep the fraction bits: 1 / 3 gives raw 21845. Truncates
        // toward zero, and o must not be zero.
        return FromRaw(static_cast<int32_t>((static_cast<int64_t>(raw) * kOne) / o.raw));
    }
    // A plain integer carries no scale, so no shift is needed.
    constexpr fixdec operator*(int n) const { return FromRaw(raw * n); }
    constexpr fixdec operator/(int n) const { return FromRaw(raw / n); }
    fixdec& operator+=(fixdec o) { raw += o.raw; return *this; }
    fixdec& operator-=(fixdec o) { raw -= o.raw; return *this; }

    constexpr bool operator==(fixdec o) const { return raw == o.raw; }
    constexpr bool operator!=(fixdec o) const { return raw != o.raw; }
    constexpr bool operator<(fixdec o) const { return raw < o.raw; }
    constexpr bool operator<=(fixdec o) const { return raw <= o.raw; }
    constexpr bool operator>(fixdec o) const { return raw > o.raw; }
    constexpr bool operator>=(fixdec o) const { return raw >= o.raw; }
};

// Two-component vector, x then y. Used with int, float, double and fixdec.
template <typename T>
struct Vector2
{
    using value_type = T;

    T x{};
    T y{};

    constexpr Vector2() = default;
    constexpr Vector2(T x_, T y_) : x(x_), y(y_) {}

    // Component-wise conversion from another instance (static_cast per component).
    template <typename U>
    constexpr explicit Vector2(Vector2<U> const& o) : x(static_cast<T>(o.x)), y(static_cast<T>(o.y)) {}

    void Set(T x_, T y_)
    {
        x = x_;
        y = y_;
    }

    constexpr Vector2 operator+(Vector2 const& o) const { return Vector2(x + o.x, y + o.y); }
    constexpr Vector2 operator-(Vector2 const& o) const { return Vector2(x - o.x, y - o.y); }
    constexpr Vector2 operator-() const { return Vector2(-x, -y); }
    constexpr Vector2 operator*(T s) const { return Vector2(x * s, y * s); }
    // With T = int each component truncates toward zero: (7, -7) / 2 is (3, -3).
    constexpr Vector2 operator/(T s) const { return Vector2(x / s, y / s); }

    Vector2& operator+=(Vector2 const& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 const& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(T s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    // s is a copy, so v /= v.x still divides y by the old x.
    Vector2& operator/=(T s)
    {
        x /= s;
        y /= s;
        return *this;
    }

    // Exact comparison without tolerance; a vector with a NaN component is not equal even to
    // itself.
    constexpr bool operator==(Vector2 const& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(Vector2 const& o) const { return !(*this == o); }

    constexpr T Dot(Vector2 const& o) const { return x * o.x + y * o.y; }
    // Computed in T: an int component above 46340 overflows when squared. Length() converts to
    // double first.
    constexpr T LengthSquared() const { return x * x + y * y; }
    // Euclidean length, evaluated in double precision.
    double Length() const
    {
        double const dx = static_cast<double>(x);
        double const dy = static_cast<double>(y);
        return std::sqrt(dx * dx + dy * dy);
    }
};

// The scalar is not deduced, so 2 * Vector2<double> works.
template <typename T>
constexpr Vector2<T> operator*(typename Vector2<T>::value_type s, Vector2<T> const& v)
{
    return Vector2<T>(s * v.x, s * v.y);
}

// fixdec converts only explicitly, so printing it, alone or inside a Vector2, needs this overload.
inline std::ostream& operator<<(std::ostream& os, fixdec f)
{
    return os << f.ToDouble();
}

template <typename T>
std::ostream& operator<<(std::ostream& os, Vector2<T> const& v)
{
    return os << "(" << v.x << ", " << v.y << ")";
}
