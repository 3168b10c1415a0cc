// The packed path in plain integer code, for processors without vector instructions we use:
// each byte is widened to a 16-bit word, shifted left by 7 and multiplied by a factor-table word
// keeping the high half of the signed product, added with signed saturation and narrowed with
// unsigned saturation, as the 64-bit packed instructions do.
#include "engine/graphics/software/SpanKernels.h"

namespace Engine
{
namespace Graphics
{
namespace
{

inline int Word(uint64_t factors)
{
    return static_cast<int16_t>(factors & 0xFFFFu);
}

// High 16 bits of the signed 32-bit product of two words.
inline int MulHigh(int a, int b)
{
    return (static_cast<int16_t>(a) * static_cast<int16_t>(b)) >> 16;
}

inline int AddSigned(int a, int b)
{
    const int sum = a + b;
    return sum < -32768 ? -32768 : (sum > 32767 ? 32767 : sum);
}

inline uint8_t Narrow(int word)
{
    return static_cast<uint8_t>(word < 0 ? 0 : (word > 255 ? 255 : word));
}

// (s x (c + 1)) keeping the low 16 bits, shifted right by 8.
inline uint8_t Modulate(uint8_t s, uint8_t c)
{
    return static_cast<uint8_t>(((s * (c + 1)) & 0xFFFF) >> 8);
}

template <int Mode>
inline void BlendPixel(uint8_t* d, const uint8_t* s)
{
    const uint8_t a = s[3];
    if constexpr (Mode == 0)
    {
        for (int k = 0; k < 4; ++k)
            d[k] = s[k];
    }
    else if constexpr (Mode == 1)
    {
        for (int k = 0; k < 4; ++k)
            d[k] = Narrow(d[k] + s[k]);
    }
    else if constexpr (Mode == 2)
    {
        const int factor = Word(g_InvAlpha2Table[a]);
        for (int k = 0; k < 4; ++k)
            d[k] = Narrow(AddSigned(s[k], MulHigh(d[k] << 7, factor)));
    }
    else if constexpr (Mode == 3)
    {
        const int factor = Word(g_Alpha2Table[a]);
        for (int k = 0; k < 4; ++k)
            d[k] = Narrow(AddSigned(d[k], MulHigh((s[k] - d[k]) * 128, factor)));
    }
    else
    {
        const int factor = Word(g_Alpha2Table[a]);
        for (int k = 0; k < 4; ++k)
            d[k] = Narrow(AddSigned(d[k], MulHigh(s[k] << 7, factor)));
    }
}

template <int Mode, bool Modulated>
void BlendSpan(uint32_t* target, const uint32_t* source, int count, uint32_t colour)
{
    uint8_t c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = static_cast<uint8_t>(colour >> (8 * k));
    uint8_t* d = reinterpret_cast<uint8_t*>(target);
    const uint8_t* s = reinterpret_cast<const uint8_t*>(source);
    for (int i = 0; i < count; ++i, d += 4, s += 4)
    {
        if constexpr (Modulated)
        {
            const uint8_t m[4] = {Modulate(s[0], c[0]), Modulate(s[1], c[1]), Modulate(s[2], c[2]),
                                  Modulate(s[3], c[3])};
            BlendPixel<Mode>(d, m);
        }
        else
        {
            BlendPixel<Mode>(d, s);
        }
    }
}

template <int Mode>
void FillSpan(uint32_t* target, int count, uint32_t colour)
{
    uint8_t c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = static_cast<uint8_t>(colour >> (8 * k));
    uint8_t* d = reinterpret_cast<uint8_t*>(target);
    for (int i = 0; i < count; ++i, d += 4)
        BlendPixel<Mode>(d, c);
}

const CSpanKernels s_Kernels = {
    {&FillSpan<0>, &FillSpan<1>, &FillSpan<2>, &FillSpan<3>, &FillSpan<4>},
    {{&CopySpan, &BlendSpan<0, true>},
     {&BlendSpan<1, false>, &BlendSpan<1, true>},
     {&BlendSpan<2, false>, &BlendSpan<2, true>},
     {&BlendSpan<3, false>, &BlendSpan<3, true>},
     {&BlendSpan<4, false>, &BlendSpan<4, true>}},
    {{&BlendRowsBySpans<&CopySpan>, &BlendRowsBySpans<&BlendSpan<0, true>>},
     {&BlendRowsBySpans<&BlendSpan<1, false>>, &BlendRowsBySpans<&BlendSpan<1, true>>},
     {&BlendRowsBySpans<&BlendSpan<2, false>>, &BlendRowsBySpans<&BlendSpan<2, true>>},
     {&BlendRowsBySpans<&BlendSpan<3, false>>, &BlendRowsBySpans<&BlendSpan<3, true>>},
     {&BlendRowsBySpans<&BlendSpan<4, false>>, &BlendRowsBySpans<&BlendSpan<4, true>>}},
};

} // namespace

const CSpanKernels& GetPortableSpanKernels()
{
    return s_Kernels;
}

} // namespace Graphics
} // namespace Engine
