#pragma once
// Reduction of a ratio to its smallest terms, used for aspect ratios of screens and video modes.

namespace Engine
{

// Divides numerator and denominator by their greatest common divisor (taken of their magnitudes);
// the numerator keeps its sign. A zero pair, whose divisor would be 0, stays as it is.
void ReduceFraction(int& numerator, int& denominator);

} // namespace Engine
