// The packed path on AVX-512 BW: sixteen pixels per 512-bit register.
#include "engine/graphics/software/SpanKernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")

namespace Engine
{
namespace Graphics
{
namespace
{
struct CAvx512
{
    using Reg = __m512i;
    static constexpr int PIXELS = 16;

    static inline Reg Load(const uint32_t* p) { return _mm512_loadu_si512(p); }
    static inline void Store(uint32_t* p, Reg x) { _mm512_storeu_si512(p, x); }
    // Masked lanes are neither read nor written, so a row's tail never touches the pixels after it.
    static constexpr bool MASKED = true;
    static inline __mmask16 First(int n) { return static_cast<__mmask16>((1u << n) - 1); }
    static inline Reg LoadFirst(const uint32_t* p, int n) { return _mm512_maskz_loadu_epi32(First(n), p); }
    static inline void StoreFirst(uint32_t* p, Reg x, int n) { _mm512_mask_storeu_epi32(p, First(n), x); }
    static inline Reg Pixels(uint32_t value) { return _mm512_set1_epi32(static_cast<int>(value)); }
    static inline Reg Words(int value) { return _mm512_set1_epi16(static_cast<short>(value)); }
    static inline Reg And(Reg a, Reg b) { return _mm512_and_si512(a, b); }
    static inline Reg Or(Reg a, Reg b) { return _mm512_or_si512(a, b); }
    static inline Reg Shr8(Reg a) { return _mm512_srli_epi16(a, 8); }
    static inline Reg Add16(Reg a, Reg b) { return _mm512_add_epi16(a, b); }
    static inline Reg Sub16(Reg a, Reg b) { return _mm512_sub_epi16(a, b); }
    static inline Reg MulLo16(Reg a, Reg b) { return _mm512_mullo_epi16(a, b); }
    static inline Reg AddU8(Reg a, Reg b) { return _mm512_add_epi8(a, b); }
    static inline Reg AddSatU8(Reg a, Reg b) { return _mm512_adds_epu8(a, b); }
    // Byte 3 of each pixel into the low byte of both its words (index 0x80 clears a byte); the
    // shuffle works inside 128-bit blocks of four pixels.
    static inline Reg AlphaPairs(Reg x)
    {
        const Reg select = _mm512_set4_epi32(int(0x800F800Fu), int(0x800B800Bu), int(0x80078007u), int(0x80038003u));
        return _mm512_shuffle_epi8(x, select);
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
const CSpanKernels* GetAvx512SpanKernels()
{
    return &CPackedSpans<CAvx512>::KERNELS;
}
} // namespace Graphics
} // namespace Engine

#else

namespace Engine
{
namespace Graphics
{
const CSpanKernels* GetAvx512SpanKernels()
{
    return nullptr;
}
} // namespace Graphics
} // namespace Engine

#endif
