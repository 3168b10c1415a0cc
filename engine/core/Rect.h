#pragma once
// Axis-aligned rectangles: integer ones with right and bottom exclusive, float ones with all four
// edges included.

#include "engine/core/GeometryTypes.h"

#include <cstdint>

namespace Engine
{
namespace Geometry
{

struct CRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    CRect() = default;
    CRect(int32_t left_, int32_t top_, int32_t right_, int32_t bottom_)
        : left(left_), top(top_), right(right_), bottom(bottom_)
    {
    }

    // left <= x < right and top <= y < bottom.
    bool Contains(const CPoint& p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }

    bool operator==(const CRect& other) const = default;
};

struct CRectF
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    CRectF() = default;
    CRectF(float left_, float top_, float right_, float bottom_) : left(left_), top(top_), right(right_), bottom(bottom_) {}

    // left <= x <= right and top <= y <= bottom.
    bool Contains(const CVector2& p) const { return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom; }
};

} // namespace Geometry
} // namespace Engine
