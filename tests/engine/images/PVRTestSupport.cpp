/*
 * Computes the peak signal-to-noise ratio in decibels over the low three bytes of each pixel, or
 * all four with alpha. Lists that differ in length or are empty give 0, identical lists give 100,
 * and otherwise the result is 10 log10(255² / mean squared error).
 */
#include "PVRTestSupport.h"

#include <cmath>

namespace Tests
{

double PSNR(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, bool withAlpha)
{
    if (a.size() != b.size() || a.empty())
        return 0.0;
    double squares = 0.0;
    size_t samples = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < (withAlpha ? 4 : 3); ++c)
        {
            const double d = double((a[i] >> (8 * c)) & 255) - double((b[i] >> (8 * c)) & 255);
            squares += d * d;
            ++samples;
        }
    if (squares == 0.0)
        return 100.0;
    return 10.0 * std::log10(255.0 * 255.0 / (squares / double(samples)));
}

} // namespace Tests
