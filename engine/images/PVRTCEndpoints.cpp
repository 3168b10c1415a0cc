#include "engine/images/PVRTCEndpoints.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace CBitmapIO
{
namespace PVRTC
{

namespace
{
constexpr uint32_t OPAQUE_BIT = 0x8000;
// 3-bit alpha codes stand for 34 x code on the 8-bit scale (twice the code on the 4-bit scale).
constexpr int ALPHA_CODE_STEP = 34;
constexpr int MAX_ALPHA_CODE = 7;
// Values at or above this count as opaque.
constexpr float OPAQUE_ALPHA = 254.5f;

// The 8-bit value of a code of 5, 4 or 3 bits: first to 5 bits as the decoder widens it, then
// the top bits repeated below.
int Expand(int code, int bits)
{
    int five = code;
    if (bits == 4)
        five = (code << 1) | (code >> 3);
    else if (bits == 3)
        five = (code << 2) | (code >> 1);
    return (five << 3) | (five >> 2);
}

// The codes just below and just above a value (one code when it falls on one or beyond the range).
int Bracket(float value, int bits, int codes[2])
{
    const int top = (1 << bits) - 1;
    int low = 0;
    while (low < top && float(Expand(low + 1, bits)) <= value)
        ++low;
    codes[0] = low;
    if (low < top && float(Expand(low, bits)) < value)
    {
        codes[1] = low + 1;
        return 2;
    }
    return 1;
}

// One of the forms a colour can take: opaque, or translucent with a 3-bit alpha code.
struct CAlphaForm
{
    bool m_bOpaque;
    int m_nCode;
    float m_fAlpha;
};

int AlphaForms(float alpha, CAlphaForm forms[2])
{
    if (alpha >= OPAQUE_ALPHA)
    {
        forms[0] = {true, 0, 255.0f};
        return 1;
    }
    const int below = std::clamp(int(std::floor(alpha / ALPHA_CODE_STEP)), 0, MAX_ALPHA_CODE);
    forms[0] = {false, below, float(below * ALPHA_CODE_STEP)};
    if (below == MAX_ALPHA_CODE)
        forms[1] = {true, 0, 255.0f};
    else
        forms[1] = {false, below + 1, float((below + 1) * ALPHA_CODE_STEP)};
    return 2;
}

// Bits of red, green and blue of colour A (`isA`) or B in a form.
int ChannelBits(bool isA, bool opaque, int channel)
{
    if (opaque)
        return isA && channel == 2 ? 4 : 5;
    return isA && channel == 2 ? 3 : 4;
}

// Whether a quantised pair keeps the order of the true values and does not pull either end
// inwards by more than the tolerance.
bool Acceptable(float a, float b, float qa, float qb)
{
    const float span = std::fabs(b - a);
    if ((b > a && qb < qa) || (b < a && qb > qa))
        return false;
    const float tolerance = span > 32.0f ? span / 8.0f : 4.0f;
    if (a <= b)
        return qa - a <= tolerance && b - qb <= tolerance;
    return a - qa <= tolerance && qb - b <= tolerance;
}

// The best codes of one channel for a pair of forms.
struct CChannelChoice
{
    int m_nCodeA = 0;
    int m_nCodeB = 0;
    float m_fError = std::numeric_limits<float>::max();
    bool m_bAcceptable = false;
};

CChannelChoice ChooseChannel(float a, float b, int bitsA, int bitsB, bool strict)
{
    int codesA[2], codesB[2];
    const int countA = Bracket(a, bitsA, codesA);
    const int countB = Bracket(b, bitsB, codesB);
    CChannelChoice best;
    for (int i = 0; i < countA; ++i)
        for (int j = 0; j < countB; ++j)
        {
            const float qa = float(Expand(codesA[i], bitsA));
            const float qb = float(Expand(codesB[j], bitsB));
            const bool acceptable = Acceptable(a, b, qa, qb);
            if (strict && !acceptable)
                continue;
            const float error = (qa - a) * (qa - a) + (qb - b) * (qb - b);
            if (error < best.m_fError)
                best = {codesA[i], codesB[j], error, acceptable};
        }
    return best;
}

uint16_t FieldA(const CAlphaForm& form, const int codes[3])
{
    if (form.m_bOpaque)
        return uint16_t(OPAQUE_BIT | (codes[0] << 10) | (codes[1] << 5) | (codes[2] << 1));
    return uint16_t((form.m_nCode << 12) | (codes[0] << 8) | (codes[1] << 4) | (codes[2] << 1));
}

uint16_t FieldB(const CAlphaForm& form, const int codes[3])
{
    if (form.m_bOpaque)
        return uint16_t(OPAQUE_BIT | (codes[0] << 10) | (codes[1] << 5) | codes[2]);
    return uint16_t((form.m_nCode << 12) | (codes[0] << 8) | (codes[1] << 4) | codes[2]);
}

// The best pair over all forms; with `strict`, only pairs acceptable in every channel count.
bool ChoosePair(const float a[4], const float b[4], bool strict, CEndpointPair& result)
{
    CAlphaForm formsA[2], formsB[2];
    const int countA = AlphaForms(a[3], formsA);
    const int countB = AlphaForms(b[3], formsB);
    float bestError = std::numeric_limits<float>::max();
    bool found = false;
    for (int i = 0; i < countA; ++i)
        for (int j = 0; j < countB; ++j)
        {
            const CAlphaForm& fa = formsA[i];
            const CAlphaForm& fb = formsB[j];
            if (strict && !Acceptable(a[3], b[3], fa.m_fAlpha, fb.m_fAlpha))
                continue;
            float error = (fa.m_fAlpha - a[3]) * (fa.m_fAlpha - a[3]) + (fb.m_fAlpha - b[3]) * (fb.m_fAlpha - b[3]);
            int codesA[3], codesB[3];
            bool complete = true;
            for (int c = 0; c < 3 && complete; ++c)
            {
                const CChannelChoice choice = ChooseChannel(a[c], b[c], ChannelBits(true, fa.m_bOpaque, c),
                                                            ChannelBits(false, fb.m_bOpaque, c), strict);
                complete = choice.m_fError != std::numeric_limits<float>::max();
                codesA[c] = choice.m_nCodeA;
                codesB[c] = choice.m_nCodeB;
                error += choice.m_fError;
            }
            if (!complete || error >= bestError)
                continue;
            bestError = error;
            found = true;
            result.m_nCodeA = FieldA(fa, codesA);
            result.m_nCodeB = FieldB(fb, codesB);
        }
    return found;
}
} // namespace

void ExpandColourA(uint32_t field, float colour[4])
{
    if (field & OPAQUE_BIT)
    {
        colour[0] = float(Expand(int((field >> 10) & 31), 5));
        colour[1] = float(Expand(int((field >> 5) & 31), 5));
        colour[2] = float(Expand(int((field >> 1) & 15), 4));
        colour[3] = 255.0f;
        return;
    }
    colour[0] = float(Expand(int((field >> 8) & 15), 4));
    colour[1] = float(Expand(int((field >> 4) & 15), 4));
    colour[2] = float(Expand(int((field >> 1) & 7), 3));
    colour[3] = float(int((field >> 12) & 7) * ALPHA_CODE_STEP);
}

void ExpandColourB(uint32_t field, float colour[4])
{
    if (field & OPAQUE_BIT)
    {
        colour[0] = float(Expand(int((field >> 10) & 31), 5));
        colour[1] = float(Expand(int((field >> 5) & 31), 5));
        colour[2] = float(Expand(int(field & 31), 5));
        colour[3] = 255.0f;
        return;
    }
    colour[0] = float(Expand(int((field >> 8) & 15), 4));
    colour[1] = float(Expand(int((field >> 4) & 15), 4));
    colour[2] = float(Expand(int(field & 15), 4));
    colour[3] = float(int((field >> 12) & 7) * ALPHA_CODE_STEP);
}

CEndpointPair QuantiseEndpoints(const float a[4], const float b[4])
{
    CEndpointPair pair;
    if (!ChoosePair(a, b, true, pair))
        ChoosePair(a, b, false, pair);
    ExpandColourA(pair.m_nCodeA, pair.m_A);
    ExpandColourB(pair.m_nCodeB, pair.m_B);
    return pair;
}

} // namespace PVRTC
} // namespace CBitmapIO
