// Vector: a two-dimensional point or displacement of 32-bit floats.
#pragma once

// Holds two float components with component-wise addition, subtraction and negation, scaling of
// both axes by one float, and member-wise equality. Every operation is constexpr and returns a new
// value.
struct Vector
{
    float x = 0, y = 0;

    constexpr Vector() = default;
    constexpr Vector(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vector operator+(Vector o) const { return {x + o.x, y + o.y}; }
    constexpr Vector operator-(Vector o) const { return {x - o.x, y - o.y}; }
    constexpr Vector operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector operator-() const { return {-x, -y}; }
    constexpr bool   operator==(const Vector&) const = default;
};
