// The packed path on SSE2: four pixels per 128-bit register.
#include "engine/graphics/software/SpanKernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("sse2")

namespace Engine
{
namespace Graphics
{
namespace
{
struct CSse2
{
    using Reg = __m128i;
    static constexpr int PIXELS = 4;
    static constexpr bool MASKED = false;

    static inline Reg Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static inline void Store(uint32_t* p, Reg x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); }
    static inline Reg Pixels(uint32_t value) { return _mm_set1_epi32(static_cast<int>(value)); }
    static inline Reg Words(int value) { return _mm_set1_epi16(static_cast<short>(value)); }
    static inline Reg And(Reg a, Reg b) { return _mm_and_si128(a, b); }
    static inline Reg Or(Reg a, Reg b) { return _mm_or_si128(a, b); }
    // Shifts each 16-bit lane right by 8, keeping the high byte of every word.
    static inline Reg Shr8(Reg a) { return _mm_srli_epi16(a, 8); }
    static inline Reg Add16(Reg a, Reg b) { return _mm_add_epi16(a, b); }
    static inline Reg Sub16(Reg a, Reg b) { return _mm_sub_epi16(a, b); }
    static inline Reg MulLo16(Reg a, Reg b) { return _mm_mullo_epi16(a, b); }
    static inline Reg AddU8(Reg a, Reg b) { return _mm_add_epi8(a, b); }
    // Saturating unsigned byte add: 200 + 100 gives 255, not 44.
    static inline Reg AddSatU8(Reg a, Reg b) { return _mm_adds_epu8(a, b); }
    // Puts each pixel's alpha in the low byte of both of its 16-bit halves: 0x80112233 becomes
    // 0x00800080.
    static inline Reg AlphaPairs(Reg x)
    {
        const Reg a = _mm_srli_epi32(x, 24);
        return _mm_or_si128(a, _mm_slli_epi32(a, 16));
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
// On x86 builds the set is the template's kernel table for this register type.
const CSpanKernels* GetSse2SpanKernels()
{
    return &CPackedSpans<CSse2>::KERNELS;
}
} // namespace Graphics
} // namespace Engine

#else

namespace Engine
{
namespace Graphics
{
// Builds for other processors have no SSE2 set, so callers get null.
const CSpanKernels* GetSse2SpanKernels()
{
    return nullptr;
}
} // namespace Graphics
} // namespace Engine

#endif
