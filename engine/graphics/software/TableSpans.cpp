// The table path: every byte goes through g_SatTable and g_MulTable (P(a, b) = (a (b + 1)) >> 8).
// Its Copy mode ignores the modulating colour, and its Alpha mode weighs source and target each
// through P and stores the source alpha, so both differ from the packed path.
#include "engine/graphics/software/SpanKernels.h"

namespace Engine
{
namespace Graphics
{
namespace
{

// One pixel of mode `Mode`: s is the (modulated) source, d the target, both as four bytes.
template <int Mode>
inline void BlendPixel(uint8_t* d, const uint8_t* s)
{
    const uint8_t a = s[3];
    if constexpr (Mode == 0)
    {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = s[3];
    }
    else if constexpr (Mode == 1)
    {
        for (int k = 0; k < 4; ++k)
            d[k] = g_SatTable[d[k] + s[k]];
    }
    else if constexpr (Mode == 2)
    {
        for (int k = 0; k < 4; ++k)
            d[k] = g_SatTable[g_MulTable[d[k]][255 - a] + s[k]];
    }
    else if constexpr (Mode == 3)
    {
        for (int k = 0; k < 3; ++k)
            d[k] = static_cast<uint8_t>(g_MulTable[s[k]][a] + g_MulTable[d[k]][255 - a]);
        d[3] = a;
    }
    else
    {
        for (int k = 0; k < 4; ++k)
            d[k] = g_SatTable[g_MulTable[s[k]][a] + d[k]];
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
            const uint8_t m[4] = {g_MulTable[s[0]][c[0]], g_MulTable[s[1]][c[1]], g_MulTable[s[2]][c[2]],
                                  g_MulTable[s[3]][c[3]]};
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
    if constexpr (Mode == 0)
    {
        for (int i = 0; i < count; ++i)
            target[i] = colour;
    }
    else
    {
        uint8_t c[4];
        for (int k = 0; k < 4; ++k)
            c[k] = static_cast<uint8_t>(colour >> (8 * k));
        uint8_t* d = reinterpret_cast<uint8_t*>(target);
        for (int i = 0; i < count; ++i, d += 4)
            BlendPixel<Mode>(d, c);
    }
}

// Copy with a colour copies the texel unmodulated on this path.
const CSpanKernels s_Kernels = {
    {&FillSpan<0>, &FillSpan<1>, &FillSpan<2>, &FillSpan<3>, &FillSpan<4>},
    {{&CopySpan, &CopySpan},
     {&BlendSpan<1, false>, &BlendSpan<1, true>},
     {&BlendSpan<2, false>, &BlendSpan<2, true>},
     {&BlendSpan<3, false>, &BlendSpan<3, true>},
     {&BlendSpan<4, false>, &BlendSpan<4, true>}},
    {{&BlendRowsBySpans<&CopySpan>, &BlendRowsBySpans<&CopySpan>},
     {&BlendRowsBySpans<&BlendSpan<1, false>>, &BlendRowsBySpans<&BlendSpan<1, true>>},
     {&BlendRowsBySpans<&BlendSpan<2, false>>, &BlendRowsBySpans<&BlendSpan<2, true>>},
     {&BlendRowsBySpans<&BlendSpan<3, false>>, &BlendRowsBySpans<&BlendSpan<3, true>>},
     {&BlendRowsBySpans<&BlendSpan<4, false>>, &BlendRowsBySpans<&BlendSpan<4, true>>}},
};

} // namespace

const CSpanKernels& GetTableSpanKernels()
{
    return s_Kernels;
}

} // namespace Graphics
} // namespace Engine
