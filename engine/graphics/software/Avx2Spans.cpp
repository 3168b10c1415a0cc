// The packed path on AVX2: eight pixels per 256-bit register.
#include "engine/graphics/software/SpanKernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2")

namespace Engine
{
namespace Graphics
{
namespace
{
struct CAvx2
{
    using Reg = __m256i;
    static constexpr int PIXELS = 8;

    static inline Reg Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static inline void Store(uint32_t* p, Reg x) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x); }
    // Masked lanes are neither read nor written, so a row's tail never touches the pixels after it.
    static constexpr bool MASKED = true;
    static inline Reg First(int n)
    {
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    static inline Reg LoadFirst(const uint32_t* p, int n)
    {
        return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), First(n));
    }
    static inline void StoreFirst(uint32_t* p, Reg x, int n)
    {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(p), First(n), x);
    }
    static inline Reg Pixels(uint32_t value) { return _mm256_set1_epi32(static_cast<int>(value)); }
    static inline Reg Words(int value) { return _mm256_set1_epi16(static_cast<short>(value)); }
    static inline Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
    static inline Reg Or(Reg a, Reg b) { return _mm256_or_si256(a, b); }
    static inline Reg Shr8(Reg a) { return _mm256_srli_epi16(a, 8); }
    static inline Reg Add16(Reg a, Reg b) { return _mm256_add_epi16(a, b); }
    static inline Reg Sub16(Reg a, Reg b) { return _mm256_sub_epi16(a, b); }
    static inline Reg MulLo16(Reg a, Reg b) { return _mm256_mullo_epi16(a, b); }
    static inline Reg AddU8(Reg a, Reg b) { return _mm256_add_epi8(a, b); }
    static inline Reg AddSatU8(Reg a, Reg b) { return _mm256_adds_epu8(a, b); }
    // Byte 3 of each pixel into the low byte of both its words (index 0x80 clears a byte); the
    // shuffle works inside 128-bit blocks of four pixels.
    static inline Reg AlphaPairs(Reg x)
    {
        const Reg select = _mm256_setr_epi32(int(0x80038003u), int(0x80078007u), int(0x800B800Bu), int(0x800F800Fu), //
                                               int(0x80038003u), int(0x80078007u), int(0x800B800Bu), int(0x800F800Fu));
        return _mm256_shuffle_epi8(x, select);
    }
};
} // namespace
} // namespace Graphics
} // namespace Engine

#include "engine/graphics/software/PackedSpanBody.h"

#pragma GCC pop_options

namespace Engine
{
namespace Graphics
{
const CSpanKernels* GetAvx2SpanKernels()
{
    return &CPackedSpans<CAvx2>::KERNELS;
}
} // namespace Graphics
} // namespace Engine

#else

namespace Engine
{
namespace Graphics
{
const CSpanKernels* GetAvx2SpanKernels()
{
    return nullptr;
}
} // namespace Graphics
} // namespace Engine

#endif
