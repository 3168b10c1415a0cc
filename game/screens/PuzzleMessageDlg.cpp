/*
 * Animates the play screen's message dialogs with time spans and ease curves that their first
 * Update builds. The picture dialog hangs an alpha list and a scale list, each with an in curve
 * and an out curve, under one endless root span. On each tick it copies the lists' current values
 * into m_fAlpha and m_fScale for Draw. The letters dialog overrides both methods without calling
 * them: it builds one five-curve scale list per letter of its localized word, and Draw moves the
 * letters from a circle to a centred line at an opacity taken from the root's elapsed time.
 * IsAnimationDone asks that root whether its lists have ended.
 */
#include "game/screens/PuzzleMessageDlg.h"

#include "engine/controls/ControlsDrawContext.h"
#include "engine/controls/LocaleManager.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/sprites/Font.h"
#include "engine/sprites/Sprite.h"
#include "game/screens/GameApplication.h"
#include "game/screens/GameDrawing.h"
#include "game/screens/PuzzleDlg.h"

#include <algorithm>
#include <cmath>

using Engine::KeyFramer::CEndlessTimeSpan;
using Engine::KeyFramer::COneTimeCurveList;
using Engine::KeyFramer::COneTimeEasyCurve;

namespace
{
// The picture message: in over 0.5 s, out from 1.4 s over 0.5 s, soft start and fast end.
constexpr double PICTURE_IN_DURATION = 0.5;
constexpr double PICTURE_OUT_START = 1.4;
constexpr double PICTURE_OUT_DURATION = 0.5;

// The letters: each one 0.03 s after the one before; the word's size for 9 and for more letters.
constexpr double LETTER_STAGGER = 0.03;
constexpr float NINE_LETTERS_SCALE = 0.9f;
constexpr float LONG_WORD_SCALE = 0.6f;
constexpr double LETTER_ALPHA_RATE = 0.9;
constexpr double LETTER_ALPHA_END = 5.0;


// A null list, or a list without a current curve, reads as 0.
float ListValue(const COneTimeCurveList<float>* list)
{
    if (!list)
        return 0.0f;
    const Engine::KeyFramer::CBaseOneTimeCurve<float>* curve = list->GetCurrentCurve();
    return curve ? curve->GetValue() : 0.0f;
}
} // namespace

CPuzzleMessageDlg::~CPuzzleMessageDlg()
{
    m_pRoot.Reset();
    m_pScaleList.Reset();
    m_pAlphaList.Reset();
    m_pScaleOut.Reset();
    m_pAlphaOut.Reset();
    m_pScaleIn.Reset();
    m_pAlphaIn.Reset();
}

void CPuzzleMessageDlg::Update(double time, double elapsed)
{
    // Builds on the first tick, and again whenever the root is null or no longer strongly held;
    // the curve times then count from this tick.
    if (!IsLiveObject(m_pRoot.Get()))
    {
        m_pRoot = new CEndlessTimeSpan(nullptr, time);
        m_pRoot->Update(time, elapsed);
        // Both lists start with the root (offset 0), so every curve's offset counts from the
        // root's start.
        m_pAlphaList = new COneTimeCurveList<float>(m_pRoot.Get(), 0.0);
        m_pScaleList = new COneTimeCurveList<float>(m_pRoot.Get(), 0.0);
        // The alpha and scale curves share their timing, so the picture grows exactly as it fades
        // in.
        m_pAlphaIn = new COneTimeEasyCurve<float>(m_pAlphaList.Get(), 0.0f, 1.0f, 0.0, PICTURE_IN_DURATION, 1.0, 0.0);
        m_pScaleIn = new COneTimeEasyCurve<float>(m_pScaleList.Get(), 0.0f, 1.0f, 0.0, PICTURE_IN_DURATION, 1.0, 0.0);
        m_pAlphaOut = new COneTimeEasyCurve<float>(m_pAlphaList.Get(), 1.0f, 0.0f, PICTURE_OUT_START,
                                                   PICTURE_OUT_DURATION, 1.0, 0.0);
        m_pScaleOut = new COneTimeEasyCurve<float>(m_pScaleList.Get(), 1.0f, 0.0f, PICTURE_OUT_START,
                                                   PICTURE_OUT_DURATION, 1.0, 0.0);
    }
    m_fScale = ListValue(m_pScaleList.Get());
    m_fAlpha = ListValue(m_pAlphaList.Get());
    // m_pRoot is set here in every case, because a root that failed the test was just rebuilt.
    m_pRoot->Update(time, elapsed);
}

void CPuzzleMessageDlg::Draw(Engine::Controls::CControlsDrawContext& context)
{
    // Only a picture from a sprite object that has a sprite is drawn; otherwise only the children
    // are drawn.
    Engine::Graphics::PlaceFile::CPlaceSpriteObject* picture = GetPlaceSpriteObject();
    if (picture && picture->GetSprite())
    {
        context.EnableAlphaBlend();
        // Screen coordinates: a batch of its own, after what the context holds.
        context.Flush();
        Engine::Graphics::CSpriteBatch batch(context.GetGraphics());
        const Engine::Controls::SPlaceObjectRect rect = Engine::Controls::GetPlaceObjectRect(*picture);
        // The centre of the object's rectangle: for example, left 100 and width 200 give x = 200.
        const int x = rect.m_nLeft + rect.m_nWidth / 2;
        const int y = rect.m_nTop + rect.m_nHeight / 2;
        QueueSprite(batch, picture->GetSprite(), static_cast<float>(x), static_cast<float>(y), m_fScale, m_fScale,
                    WhiteWithAlpha(m_fAlpha), Engine::Graphics::DRAW_BLEND_ALPHA | Engine::Graphics::DRAW_SMOOTH, true);
        // Flushed before the children are drawn, so they come after the picture.
        batch.FlushIfBatching();
    }
    DrawChildren(context);
}

CPuzzleMessageLettersDlg::~CPuzzleMessageLettersDlg() = default;

bool CPuzzleMessageLettersDlg::IsAnimationDone() const
{
    // This is also true before the first Update, when no root exists yet, so an owner that polls
    // early sees the animation as done.
    if (!IsLiveObject(m_pLetterRoot.Get()))
        return true;
    return m_pLetterRoot->AreChildrenDone();
}

void CPuzzleMessageLettersDlg::StartLetterRoot(double time, double elapsed)
{
    // Updated once at its start time before any curve list is hung under it.
    m_pLetterRoot = new CEndlessTimeSpan(nullptr, time);
    m_pLetterRoot->Update(time, elapsed);
}

void CPuzzleMessageLettersDlg::AddLetterList(const SCurveSpec* curves, size_t count)
{
    Engine::ref_ptr<COneTimeCurveList<float>> list = new COneTimeCurveList<float>(m_pLetterRoot.Get(), 0.0);
    m_LetterLists.push_back(list);
    for (size_t c = 0; c < count; ++c)
    {
        const SCurveSpec& spec = curves[c];
        // The references are kept in m_Curves, so the curves stay held for as long as the dialog
        // holds them.
        m_Curves.push_back(new COneTimeEasyCurve<float>(list.Get(), spec.m_fFrom, spec.m_fTo, spec.m_fOffset,
                                                        spec.m_fDuration, spec.m_fAcceleration, spec.m_fDeceleration));
    }
}

float CPuzzleMessageLettersDlg::GetListValue(size_t i) const
{
    // An index beyond the lists built on the first tick reads 0, so such a letter draws at scale
    // 0.
    return i < m_LetterLists.size() ? ListValue(m_LetterLists[i].Get()) : 0.0f;
}

double CPuzzleMessageLettersDlg::GetElapsed() const
{
    // 0 without a root.
    return m_pLetterRoot ? m_pLetterRoot->GetCurrentTime() - m_pLetterRoot->GetStart() : 0.0;
}

const Engine::CWideString& CPuzzleMessageLettersDlg::LookUpWord(const Engine::CString& id) const
{
    return CGameApplication::GetLocale(*this).FindStringWByString(id);
}

float CPuzzleMessageLettersDlg::FlightAlpha(double rising, double falling)
{
    return static_cast<float>(std::clamp(std::min(rising, falling), 0.0, 1.0));
}

void CPuzzleMessageLettersDlg::Update(double time, double elapsed)
{
    if (!IsLiveObject(m_pLetterRoot.Get()))
    {
        // The word is looked up before the root is built, so a throwing lookup leaves no root and
        // the next tick tries again.
        const Engine::CWideString& word = LookUpWord(m_sTextId);
        StartLetterRoot(time, elapsed);
        for (int i = 0; i < word.GetLength(); ++i)
        {
            // For example, letter 3 waits 0.09 s.
            const double wait = LETTER_STAGGER * i;
            // Scale per letter: 0 until its wait, up to 1.4 over 1 s, down to 0.85 over 0.5 s,
            // held for 0.5 s, then down to 0 over 0.6 s. Each offset is the previous offset plus
            // its duration, so letter 0 ends at 2.6 s and letter i at 2.6 + 0.03 i.
            const SCurveSpec curves[] = {
                {0.0f, 0.0f, 0.0, wait, 1.0, 1.0},        {0.0f, 1.4f, wait, 1.0, 1.0, 1.0},
                {1.4f, 0.85f, 1.0 + wait, 0.5, 1.0, 1.0}, {0.85f, 0.85f, 1.5 + wait, 0.5, 1.0, 1.0},
                {0.85f, 0.0f, 2.0 + wait, 0.6, 1.0, 1.0},
            };
            AddLetterList(curves, std::size(curves));
        }
    }
    // Runs on every tick after the first-tick build, so m_pLetterRoot is set here.
    m_pLetterRoot->Update(time, elapsed);
}

void CPuzzleMessageLettersDlg::Draw(Engine::Controls::CControlsDrawContext& context)
{
    // Only the children are drawn until the first Update has built the lists.
    if (!m_LetterLists.empty())
    {
        // The word is looked up again each frame, while the lists were sized by its length on the
        // first tick.
        const Engine::CWideString& word = LookUpWord(m_sTextId);
        Engine::ref_ptr<Engine::Graphics::CFont> font = GetFont();
        if (font)
        {
            const int length = word.GetLength();
            const char16_t* text = word.GetString();
            // The line's width is the sum of the character widths: for example, three letters of
            // width 20 give 60, so the line starts 30 left of the centre.
            float width = 0.0f;
            for (int i = 0; i < length; ++i)
                width += static_cast<float>(font->GetCharWidth(text[i]));
            context.EnableAlphaBlend();
            // Screen coordinates: a batch of its own, after what the context holds.
            context.Flush();
            // The letters overlap as they fly in: each over the one before it.
            Engine::Graphics::CSpriteBatch batch(context.GetGraphics(), Engine::Graphics::BATCH_IN_ORDER);
            const double e = GetElapsed();
            // With rate 0.9 and end 5: e = 0.5 gives min(0.45, 4.05) = 0.45; e = 2 gives min(1.8,
            // 2.7), clamped to 1; e = 4.5 gives 0.45; from e = 5 on the result is 0.
            const float a = FlightAlpha(LETTER_ALPHA_RATE * e, LETTER_ALPHA_RATE * (LETTER_ALPHA_END - e));
            // A 9-letter word draws at 0.9, a word of 10 or more letters at 0.6, and shorter words
            // at full size.
            const float wordScale = length == 9 ? NINE_LETTERS_SCALE : (length > 9 ? LONG_WORD_SCALE : 1.0f);
            Engine::Graphics::CSprite* glyphs = font->GetGlyphSprite();
            float x = -width / 2.0f;
            for (int i = 0; i < length; ++i)
            {
                // A character without a glyph, or a font without a glyph sprite, draws nothing but
                // still advances x below.
                const Engine::Graphics::CFont::SGlyph* glyph = font->FindGlyph(text[i]);
                const float s = GetListValue(static_cast<size_t>(i)) * wordScale;
                if (glyph && glyphs)
                {
                    glyphs->SetFrame(glyph->m_nFrame);
                    // Each letter starts on the circle at angle i radians: letter 0 at (400, 600),
                    // letter 1 near (652, 462).
                    const float cx = SCREEN_CENTER_X + CIRCLE_RADIUS * std::sin(static_cast<float>(i));
                    const float cy = SCREEN_CENTER_Y + CIRCLE_RADIUS * std::cos(static_cast<float>(i));
                    const float xl = SCREEN_CENTER_X + x + glyph->m_nAdvance / 2.0f;
                    // The anchor moves from the circle point at a = 0 to the screen centre at a =
                    // 1. The letter's offset on the line is added, scaled by s, so at s = 0 every
                    // letter sits on the anchor.
                    const float drawX =
                        (1.0f - a) * cx + a * SCREEN_CENTER_X + s * (xl - SCREEN_CENTER_X + glyph->m_nOffsetX / 2.0f);
                    const float drawY = (1.0f - a) * cy + a * SCREEN_CENTER_Y + s * glyph->m_nOffsetY / 2.0f;
                    // All letters share opacity a, and each takes its own scale s.
                    QueueSprite(batch, glyphs, drawX, drawY, s, s, WhiteWithAlpha(a), Engine::Graphics::DRAW_SMOOTH,
                                true);
                }
                // Advances by the same widths that were summed for the line, which keeps the line
                // centred.
                x += static_cast<float>(font->GetCharWidth(text[i]));
            }
            // Flushed before the children, which are drawn after the letters.
            batch.FlushIfBatching();
        }
    }
    DrawChildren(context);
}
