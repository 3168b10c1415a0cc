#include "engine/core/Fraction.h"

#include <cstdint>

namespace Engine
{

namespace
{
uint64_t Magnitude(int value)
{
    return value < 0 ? uint64_t(0) - static_cast<uint64_t>(static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
}
} // namespace

void ReduceFraction(int& numerator, int& denominator)
{
    uint64_t a = Magnitude(numerator);
    uint64_t b = Magnitude(denominator);
    while (b != 0)
    {
        const uint64_t rest = a % b;
        a = b;
        b = rest;
    }
    // An unknown size (0 x 0) has no divisor; dividing by 1 leaves it as it is.
    const int64_t divisor = a == 0 ? 1 : static_cast<int64_t>(a);
    numerator = static_cast<int>(static_cast<int64_t>(numerator) / divisor);
    denominator = static_cast<int>(static_cast<int64_t>(denominator) / divisor);
}

} // namespace Engine
