#pragma once
// The packed path's loops written once over a vector type V; included only by the files that
// build them for one instruction set (Sse2Spans.cpp, Avx2Spans.cpp, Avx512Spans.cpp), each inside
// its own target region and with its own V, so every instantiation stays private to that file.
// Nothing from the standard library is used here: inline library code built for a wider
// instruction set could otherwise be picked by the linker for the rest of the program.
//
// V supplies: Reg, PIXELS (pixels per register), Load, Store (unaligned, PIXELS pixels), MASKED
// with LoadFirst and StoreFirst (the first n < PIXELS pixels only, the others read as zero; only
// when MASKED is true),
// Pixels (a 32-bit value in every pixel), Words (one word everywhere), And, Or, Shr8 and Shl8
// (each word shifted logically by 8), Add16, Sub16, MulLo16, AddU8 (bytes, wrapping), AddSatU8,
// and AlphaPairs (byte 3 of each pixel, widened, in both words of the pixel).
//
// A register of pixels is split into its even bytes (0 and 2 of each pixel) and its odd bytes
// (1 and 3), each as words, so that no widening shuffles are needed and one alpha pair serves
// both halves. The arithmetic is the packed formulas in forms exact in 16-bit words:
//   modulation    m = (s (c + 1)) >> 8
//   Alpha         d + (((s - d)(As + 1) mod 2^16) >> 8), the sum taken mod 256, which equals
//                 d + floor((s - d)(As + 1) / 256) since the true result is a byte
//   Premultiplied min(255, s + ((d (256 - As)) >> 8))
//   AddAlpha      min(255, d + ((s (As + 1)) >> 8))
// where every unsigned product stays within 255 x 256.

#include "engine/graphics/software/SpanKernels.h"

#include <cstdint>

namespace Engine
{
namespace Graphics
{
namespace
{

template <class V>
struct CPackedSpans
{
    using Reg = typename V::Reg;
    static constexpr int N = V::PIXELS;

    static inline Reg Even(Reg x) { return V::And(x, V::Pixels(0x00FF00FFu)); }
    static inline Reg Odd(Reg x) { return V::Shr8(x); }
    // The high bytes of the even and odd words, back in their places.
    static inline Reg JoinHigh(Reg even, Reg odd) { return V::Or(V::Shr8(even), V::And(odd, V::Pixels(0xFF00FF00u))); }

    // The source's bytes as even and odd words, its alpha pair, and the source as bytes.
    struct CSource
    {
        Reg even, odd, alpha, bytes;
    };

    // The modulating colour's bytes + 1 as even and odd words.
    struct CColour
    {
        Reg even, odd;
    };

    static inline CColour MakeColour(uint32_t colour)
    {
        const uint32_t c0 = (colour & 0xFF) + 1, c1 = ((colour >> 8) & 0xFF) + 1;
        const uint32_t c2 = ((colour >> 16) & 0xFF) + 1, c3 = (colour >> 24) + 1;
        return CColour{V::Pixels(c0 | (c2 << 16)), V::Pixels(c1 | (c3 << 16))};
    }

    template <bool Modulated>
    static inline CSource Source(Reg s, const CColour& c)
    {
        if constexpr (Modulated)
        {
            const Reg pe = V::MulLo16(Even(s), c.even);
            const Reg po = V::MulLo16(Odd(s), c.odd);
            // Byte 3 of po is the modulated alpha.
            return CSource{V::Shr8(pe), V::Shr8(po), V::AlphaPairs(po), JoinHigh(pe, po)};
        }
        else
        {
            return CSource{Even(s), Odd(s), V::AlphaPairs(s), s};
        }
    }

    template <int Mode, bool Modulated>
    static inline Reg BlendRegister(Reg s, Reg d, const CColour& c)
    {
        const CSource m = Source<Modulated>(s, c);
        if constexpr (Mode == 0)
        {
            return m.bytes;
        }
        else if constexpr (Mode == 1)
        {
            return V::AddSatU8(d, m.bytes);
        }
        else if constexpr (Mode == 2)
        {
            const Reg factor = V::Sub16(V::Words(256), m.alpha);
            return V::AddSatU8(JoinHigh(V::MulLo16(Even(d), factor), V::MulLo16(Odd(d), factor)), m.bytes);
        }
        else if constexpr (Mode == 3)
        {
            const Reg factor = V::Add16(m.alpha, V::Words(1));
            const Reg pe = V::MulLo16(V::Sub16(m.even, Even(d)), factor);
            const Reg po = V::MulLo16(V::Sub16(m.odd, Odd(d)), factor);
            return V::AddU8(JoinHigh(pe, po), d);
        }
        else
        {
            const Reg factor = V::Add16(m.alpha, V::Words(1));
            return V::AddSatU8(d, JoinHigh(V::MulLo16(m.even, factor), V::MulLo16(m.odd, factor)));
        }
    }

    static inline void CopyPixels(uint32_t* to, const uint32_t* from, int count)
    {
        for (int i = 0; i < count; ++i)
            to[i] = from[i];
    }

    // The last `count` (< N) pixels of a row: masked where the instruction set has masks, else
    // through one register's worth of scratch.
    template <int Mode, bool Modulated>
    static inline void BlendTail(uint32_t* target, const uint32_t* source, int count, const CColour& c)
    {
        if constexpr (V::MASKED)
        {
            V::StoreFirst(target,
                          BlendRegister<Mode, Modulated>(V::LoadFirst(source, count), V::LoadFirst(target, count), c),
                          count);
        }
        else
        {
            uint32_t s[N] = {};
            uint32_t d[N] = {};
            CopyPixels(s, source, count);
            CopyPixels(d, target, count);
            V::Store(d, BlendRegister<Mode, Modulated>(V::Load(s), V::Load(d), c));
            CopyPixels(target, d, count);
        }
    }

    template <int Mode, bool Modulated>
    static inline void BlendRow(uint32_t* target, const uint32_t* source, int count, const CColour& c)
    {
        int i = 0;
        for (; i + N <= count; i += N)
            V::Store(target + i, BlendRegister<Mode, Modulated>(V::Load(source + i), V::Load(target + i), c));
        if (i < count)
            BlendTail<Mode, Modulated>(target + i, source + i, count - i, c);
    }

    template <int Mode, bool Modulated>
    static void Blend(uint32_t* target, const uint32_t* source, int count, uint32_t colour)
    {
        BlendRow<Mode, Modulated>(target, source, count, MakeColour(colour));
    }

    template <int Mode, bool Modulated>
    static void BlendRows(uint32_t* target, ptrdiff_t targetPitch, const uint32_t* source, ptrdiff_t sourcePitch,
                          int count, int rows, uint32_t colour)
    {
        const CColour c = MakeColour(colour);
        for (int j = 0; j < rows; ++j, source += sourcePitch)
        {
            BlendRow<Mode, Modulated>(target, source, count, c);
            target = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target) + targetPitch);
        }
    }

    // The fill's source is one colour, so its alpha and the products with it are per-call
    // constants.
    struct CFill
    {
        Reg colour;
        Reg factor;               // Premultiplied: 256 - As; Alpha: 255 - As
        Reg productEven, productOdd; // Alpha: c (As + 1) as even and odd words
        Reg added;                // AddAlpha: (c (As + 1)) >> 8 as bytes
    };

    template <int Mode>
    static inline Reg FillRegister(Reg d, const CFill& f)
    {
        if constexpr (Mode == 0)
            return f.colour;
        else if constexpr (Mode == 1)
            return V::AddSatU8(d, f.colour);
        else if constexpr (Mode == 2)
            return V::AddSatU8(JoinHigh(V::MulLo16(Even(d), f.factor), V::MulLo16(Odd(d), f.factor)), f.colour);
        else if constexpr (Mode == 3)
            // (c (As + 1) + d (255 - As)) >> 8, the same value as the blend's form.
            return JoinHigh(V::Add16(f.productEven, V::MulLo16(Even(d), f.factor)),
                            V::Add16(f.productOdd, V::MulLo16(Odd(d), f.factor)));
        else
            return V::AddSatU8(d, f.added);
    }

    template <int Mode>
    static void Fill(uint32_t* target, int count, uint32_t colour)
    {
        const uint32_t a = colour >> 24;
        uint32_t product[4];
        uint32_t added = 0;
        for (int k = 0; k < 4; ++k)
        {
            product[k] = ((colour >> (8 * k)) & 0xFF) * (a + 1);
            added |= (product[k] >> 8) << (8 * k);
        }
        const uint32_t factor = Mode == 2 ? 256 - a : 255 - a;
        const CFill f{V::Pixels(colour), V::Words(static_cast<int>(factor)), V::Pixels(product[0] | (product[2] << 16)),
                      V::Pixels(product[1] | (product[3] << 16)), V::Pixels(added)};
        int i = 0;
        for (; i + N <= count; i += N)
            V::Store(target + i, FillRegister<Mode>(V::Load(target + i), f));
        if (i < count)
        {
            uint32_t d[N] = {};
            CopyPixels(d, target + i, count - i);
            V::Store(d, FillRegister<Mode>(V::Load(d), f));
            CopyPixels(target + i, d, count - i);
        }
    }

    static constexpr CSpanKernels KERNELS = {
        {&Fill<0>, &Fill<1>, &Fill<2>, &Fill<3>, &Fill<4>},
        {{&CopySpan, &Blend<0, true>},
         {&Blend<1, false>, &Blend<1, true>},
         {&Blend<2, false>, &Blend<2, true>},
         {&Blend<3, false>, &Blend<3, true>},
         {&Blend<4, false>, &Blend<4, true>}},
        {{&BlendRowsBySpans<&CopySpan>, &BlendRows<0, true>},
         {&BlendRows<1, false>, &BlendRows<1, true>},
         {&BlendRows<2, false>, &BlendRows<2, true>},
         {&BlendRows<3, false>, &BlendRows<3, true>},
         {&BlendRows<4, false>, &BlendRows<4, true>}},
    };
};

} // namespace
} // namespace Graphics
} // namespace Engine
