/*
 * Animates and draws the level dialogs. A letter-message dialog builds its key-frame curves
 * lazily: the first Update that finds no live letter root starts one and hangs the curves under
 * it, and later Updates only advance that root. Draw reads the current curve values and queues
 * sprites in screen coordinates, in a batch of its own after flushing the context. The statistics
 * dialog creates two free-standing curves and a recurring tick event in its first Update and
 * rewrites its five texts from them on every Draw. The hint bubble draws nine stretched pieces in
 * client coordinates, and the room-done menu draws a wallpaper over the finished dialog.
 */
#include "game/screens/LevelDlgs.h"

#include "engine/controls/ControlsDrawContext.h"
#include "engine/controls/LocaleManager.h"
#include "engine/placefile/PlaceFile.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/sound/SampleBank.h"
#include "engine/sprites/Font.h"
#include "game/screens/GameApplication.h"
#include "game/screens/GameDrawing.h"
#include "game/screens/PartGame.h"
#include "game/screens/PuzzleStatic.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlaceObject.h"

#include <algorithm>
#include <cmath>
#include <functional>

using Engine::CString;
using Engine::Graphics::PlaceFile::CPlaceObject;
using Engine::Graphics::PlaceFile::CPlaceSpriteObject;
using Engine::KeyFramer::COneTimeCurveList;
using Engine::KeyFramer::COneTimeEasyCurve;
using Engine::KeyFramer::COneTimeEvent;

namespace
{
// Every word and picture is placed and scaled about this screen centre.
constexpr float SCREEN_X = CPuzzleMessageLettersDlg::SCREEN_CENTER_X;
constexpr float SCREEN_Y = CPuzzleMessageLettersDlg::SCREEN_CENTER_Y;


// The number of objects of a layer; 0 without a layer.
size_t ObjectCount(const Engine::Graphics::PlaceFile::CPlaceLayer* layer)
{
    // Counts objects of every kind, whereas SpriteObjects throws on a non-sprite object.
    return layer ? layer->GetLayer()->GetObjects().size() : 0;
}

// The sprite objects of a layer, in order (the type check throws for another kind of object).
std::vector<CPlaceSpriteObject*> SpriteObjects(Engine::Graphics::PlaceFile::CPlaceLayer* layer)
{
    // The list is rebuilt on each call, and an absent layer yields an empty list, so the draw loop
    // queues nothing.
    std::vector<CPlaceSpriteObject*> objects;
    if (!layer)
        return objects;
    for (PlaceSDK::CPlaceObject* element : layer->GetLayer()->GetObjects())
        objects.push_back(&CPlaceObject::FromElement(element)->AsSpriteObject());
    return objects;
}

// The ready word.
constexpr double READY_SLIDE_DURATION = 0.7;
// The slide is added before scaling, so -500 starts the word 0.85 x 500 = 425 screen units left of
// its place.
constexpr float READY_SLIDE_FROM = -500.0f;
constexpr double READY_DROP_START = 1.0;
constexpr double READY_DROP_DURATION = 0.3;
constexpr float READY_DROP_DISTANCE = 400.0f;
constexpr float READY_SCALE = 0.85f;
const char* const READY_TEXT = "GAME_READY";

// The win pictures.
constexpr double WIN_STAGGER = 0.05;
// The hold ends at 3.0 s in the RU locale and at 2.0 s otherwise, and each picture starts
// shrinking at that point.
constexpr double WIN_LONG_HOLD_END = 3.0;
constexpr double WIN_HOLD_END = 2.0;
constexpr double WIN_ALPHA_RATE = 0.9;
constexpr double WIN_ALPHA_END = 4.0;

// The statistics.
constexpr double STAT_COUNT_DURATION = 0.5;
constexpr double STAT_BONUS_DELAY = 1.0;
constexpr double STAT_BONUS_TIME_FACTOR = 0.01;
constexpr double STAT_BONUS_EXPONENT = 1.9;
// The pitch factor is 1 at tick 25; ticks below 10 or above 45 keep the clamped pitch.
constexpr int STAT_TICK_CENTRE = 25;
constexpr int STAT_TICK_LOWEST = -15;
constexpr int STAT_TICK_HIGHEST = 20;
const char* const STAT_TICK_SOUND = "scores";
constexpr uint32_t STAT_TEXT_COLOR = 0xFFFFFFFFu;
enum
{
    // These are the child ids of the five statistic texts that Draw rewrites.
    STAT_DESTROYED = 1001,
    STAT_TIME = 1002,
    STAT_BONUS = 1003,
    STAT_TOTAL = 1004,
    STAT_GAINED = 1005,
};

int RoundHalfUp(double value)
{
    // Halves round toward plus infinity: 2.5 gives 3 and -2.5 gives -2.
    return static_cast<int>(std::floor(value + 0.5));
}
} // namespace

// -------------------------------------------------------------------------------------------------
// Ready

CGameReadyDlg::~CGameReadyDlg()
{
    // The curves are released before the lists they were added to.
    m_pDropCurve.Reset();
    m_pSlideCurve2.Reset();
    m_pSlideCurve.Reset();
    m_pSlideList.Reset();
    m_pDropList.Reset();
}

void CGameReadyDlg::Update(double time, double elapsed)
{
    // True on the first Update, and again whenever the letter root is not live, in which case
    // every curve is rebuilt from the current time.
    if (!IsLiveObject(m_pLetterRoot.Get()))
    {
        StartLetterRoot(time, elapsed);
        m_pSlideList = new COneTimeCurveList<float>(m_pLetterRoot.Get(), 0.0);
        m_pDropList = new COneTimeCurveList<float>(m_pLetterRoot.Get(), 0.0);
        m_pSlideCurve = new COneTimeEasyCurve<float>(m_pSlideList.Get(), READY_SLIDE_FROM, 0.0f, 0.0,
                                                     READY_SLIDE_DURATION, 1.0, 1.0);
        m_pSlideCurve2 = new COneTimeEasyCurve<float>(m_pDropList.Get(), -READY_SLIDE_FROM, 0.0f, 0.0,
                                                      READY_SLIDE_DURATION, 1.0, 1.0);
        // Draw reads this curve as the vertical offset. It is 0 until 1.0 s and then rises to 400,
        // which is 340 screen units after the 0.85 scale.
        m_pDropCurve = new COneTimeEasyCurve<float>(m_pDropList.Get(), 0.0f, READY_DROP_DISTANCE, READY_DROP_START,
                                                    READY_DROP_DURATION, 1.0, 0.0);
    }
    m_pLetterRoot->Update(time, elapsed);
}

void CGameReadyDlg::Draw(Engine::Controls::CControlsDrawContext& context)
{
    Engine::ref_ptr<Engine::Graphics::CFont> font = GetFont();
    // Before the first Update creates the curves, or without a font, only the children are drawn.
    if (m_pLetterRoot && font && m_pSlideCurve && m_pDropCurve)
    {
        context.EnableAlphaBlend();
        // Screen coordinates: a batch of its own, after what the context holds.
        context.Flush();
        // The letters overlap as they slide in: each over the one before it.
        Engine::Graphics::CSpriteBatch batch(context.GetGraphics(), Engine::Graphics::BATCH_IN_ORDER);
        const Engine::CWideString& word = LookUpWord(READY_TEXT);
        const char16_t* text = word.GetString();
        float width = 0.0f;
        // The word's width is the sum of its character widths and is used to centre it; for a
        // 200-unit word the pen starts at -100.
        for (int i = 0; i < word.GetLength(); ++i)
            width += static_cast<float>(font->GetCharWidth(text[i]));
        const float slide = m_pSlideCurve->GetValue();
        const float drop = m_pDropCurve->GetValue();
        Engine::Graphics::CSprite* glyphs = font->GetGlyphSprite();
        float x = -width / 2.0f;
        for (int i = 0; i < word.GetLength(); ++i)
        {
            const Engine::Graphics::CFont::SGlyph* glyph = font->FindGlyph(text[i]);
            // A character without a glyph draws nothing but still moves the pen, so its gap
            // remains.
            if (glyph && glyphs)
            {
                glyphs->SetFrame(glyph->m_nFrame);
                // Each glyph is centred at its pen position plus half its advance, offset by the
                // slide, then scaled by 0.85 about the centre. Pen -100, advance 20 and slide 0
                // give SCREEN_X - 76.5.
                QueueSprite(batch, glyphs, READY_SCALE * (slide + x + glyph->m_nAdvance / 2.0f) + SCREEN_X,
                            READY_SCALE * drop + SCREEN_Y, READY_SCALE, READY_SCALE,
                            Engine::Graphics::COLOR_OPAQUE_WHITE,
                            Engine::Graphics::DRAW_BLEND_ALPHA | Engine::Graphics::DRAW_SMOOTH, true);
            }
            x += static_cast<float>(font->GetCharWidth(text[i]));
        }
        batch.FlushIfBatching();
    }
    DrawChildren(context);
}

// -------------------------------------------------------------------------------------------------
// Win and lose

namespace
{
// Each picture centred at its place scaled by s about the screen centre, drawn from its point on
// the circle while a is below 1.
void DrawPictures(const std::vector<CPlaceSpriteObject*>& objects, float a, const std::function<float(size_t)>& scaleOf,
                  Engine::Controls::CControlsDrawContext& context)
{
    context.EnableAlphaBlend();
    // Screen coordinates: a batch of its own, after what the context holds.
    context.Flush();
    // The pictures overlap as they fly in: each over the one before it.
    Engine::Graphics::CSpriteBatch batch(context.GetGraphics(), Engine::Graphics::BATCH_IN_ORDER);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const float s = scaleOf(i);
        const Engine::Geometry::CVector2 centre = objects[i]->GetCenterF();
        // Picture i starts on the circle at an angle of i radians; picture 0 starts at SCREEN_Y +
        // CIRCLE_RADIUS, straight in line with the centre in x.
        const float cx = SCREEN_X + CPuzzleMessageLettersDlg::CIRCLE_RADIUS * std::sin(static_cast<float>(i));
        const float cy = SCREEN_Y + CPuzzleMessageLettersDlg::CIRCLE_RADIUS * std::cos(static_cast<float>(i));
        // The offset from the centre is scaled by s, and the position blends from the circle point
        // at a = 0 to the picture's scaled place at a = 1.
        QueueSprite(batch, objects[i]->GetSprite(), s * (centre.x - SCREEN_X) + (1.0f - a) * cx + a * SCREEN_X,
                    s * (centre.y - SCREEN_Y) + (1.0f - a) * cy + a * SCREEN_Y, s, s, WhiteWithAlpha(a),
                    Engine::Graphics::DRAW_SMOOTH, true);
    }
    batch.FlushIfBatching();
}
} // namespace

void CGameWinDlg::Update(double time, double elapsed)
{
    if (!IsLiveObject(m_pLetterRoot.Get()))
    {
        StartLetterRoot(time, elapsed);
        const CString code = CGameApplication::GetLocale(*this).GetActiveLocaleName();
        const double holdEnd = code == "RU" ? WIN_LONG_HOLD_END : WIN_HOLD_END;
        const size_t count = ObjectCount(m_pLayer);
        for (size_t i = 0; i < count; ++i)
        {
            const double wait = WIN_STAGGER * static_cast<double>(i);
            // Example for picture i = 2 with a wait of 0.1 s: hidden until 0.1 s, grows to 1.4 by
            // 1.1 s, settles to 0.85 by 1.6 s, holds until 2.0 s and shrinks to 0 by 3.0 s.
            const SCurveSpec curves[] = {
                {0.0f, 0.0f, 0.0, wait, 1.0, 1.0},        {0.0f, 1.4f, wait, 1.0, 1.0, 1.0},
                {1.4f, 0.85f, 1.0 + wait, 0.5, 1.0, 1.0}, {0.85f, 0.85f, 1.5 + wait, holdEnd - 1.5 - wait, 1.0, 1.0},
                {0.85f, 0.0f, holdEnd, 1.0, 1.0, 1.0},
            };
            // Lists are added in object order, so GetListValue(i) in Draw is the scale of object
            // i.
            AddLetterList(curves, std::size(curves));
        }
    }
    m_pLetterRoot->Update(time, elapsed);
}

void CGameWinDlg::Draw(Engine::Controls::CControlsDrawContext& context)
{
    if (!m_LetterLists.empty())
    {
        const double e = GetElapsed();
        const float a = FlightAlpha(WIN_ALPHA_RATE * e, WIN_ALPHA_END - e);
        DrawPictures(
            SpriteObjects(m_pLayer), a, [this](size_t i) { return GetListValue(i); }, context);
    }
    DrawChildren(context);
}

void CGameLoseDlg::Update(double time, double elapsed)
{
    if (!IsLiveObject(m_pLetterRoot.Get()))
    {
        StartLetterRoot(time, elapsed);
        const size_t count = ObjectCount(m_pLayer);
        // Every picture shares these four steps with no stagger: it grows to 1.4 by 1.0 s, settles
        // to 0.85 by 1.5 s, holds until 2.5 s and shrinks to 0 by 3.5 s.
        const SCurveSpec curves[] = {
            {0.0f, 1.4f, 0.0, 1.0, 1.0, 1.0},
            {1.4f, 0.85f, 1.0, 0.5, 1.0, 0.0},
            {0.85f, 0.85f, 1.5, 1.0, 0.0, 1.0},
            {0.85f, 0.0f, 2.5, 1.0, 1.0, 1.0},
        };
        for (size_t i = 0; i < count; ++i)
            AddLetterList(curves, std::size(curves));
    }
    m_pLetterRoot->Update(time, elapsed);
}

void CGameLoseDlg::Draw(Engine::Controls::CControlsDrawContext& context)
{
    if (!m_LetterLists.empty())
        DrawPictures(
            SpriteObjects(m_pLayer), 1.0f, [this](size_t i) { return GetListValue(i); }, context);
    DrawChildren(context);
}

// -------------------------------------------------------------------------------------------------
// Statistics

CGameStatDlg::~CGameStatDlg()
{
    m_pTickEvent.Reset();
    m_pBonusCurve.Reset();
    m_pCountCurve.Reset();
}

bool CGameStatDlg::OnCommand(int id, int)
{
    if (id != DONE_COMMAND)
        return false;
    m_bDone = 1;
    return true;
}

void CGameStatDlg::OnInitDialog()
{
    // Only direct children are visited, so a game static nested inside a child keeps its colour.
    for (const Engine::ref_ptr<Engine::Controls::CBaseControl>& child : GetChildren())
        if (CPuzzleStatic* text = dynamic_cast<CPuzzleStatic*>(child.Get()))
            text->m_dwTextColor = STAT_TEXT_COLOR;
}

double CGameStatDlg::GetTickPitch(int ticks)
{
    // Example: tick 0 gives k = -25, which is clamped to -15 for a factor of SEMITONE^-1.875 ≈
    // 0.897; tick 45 and above give SEMITONE^2.5 ≈ 1.155.
    const int k = std::clamp(ticks - STAT_TICK_CENTRE, STAT_TICK_LOWEST, STAT_TICK_HIGHEST);
    return std::pow(SEMITONE, 0.125 * k);
}

void CGameStatDlg::Update(double time, double elapsed)
{
    CPuzzleDlg::Update(time, elapsed);
    // The first Update schedules the first tick one interval ahead and restarts the tick count.
    if (!IsLiveObject(m_pTickEvent.Get()))
    {
        m_pTickEvent = new COneTimeEvent(nullptr, time + m_fTickInterval);
        m_nTicks = 0;
    }
    m_pTickEvent->Update(time, elapsed);
    // The due event is replaced by one an interval after this Update's time, not after the moment
    // it fell due, so ticks keep coming whether or not a sound played.
    if (m_pTickEvent->IsDue())
    {
        // A sound plays only while a curve is still running and the dialog is visible; once both
        // curves have finished, the ticks are silent.
        const bool counting = (IsLiveObject(m_pBonusCurve.Get()) && m_pBonusCurve->IsActive()) ||
                              (IsLiveObject(m_pCountCurve.Get()) && m_pCountCurve->IsActive());
        if (counting && HasStyle(Engine::Controls::STYLE_VISIBLE))
        {
            Engine::ref_ptr<Engine::Sound::CSampleBankPart> sounds = m_pGame ? m_pGame->GetSoundPart() : nullptr;
            if (sounds)
                sounds->PlayFXEx(STAT_TICK_SOUND, static_cast<float>(GetTickPitch(m_nTicks)), 1.0f, 0.0f, false, 0,
                                 1.0f, 1.0f, 1.0f);
            // The count advances only while the bonus curve exists, and it raises the pitch of the
            // next tick.
            if (IsLiveObject(m_pBonusCurve.Get()))
                ++m_nTicks;
        }
        m_pTickEvent = new COneTimeEvent(nullptr, time + m_fTickInterval);
        m_pTickEvent->Update(time, elapsed);
    }
    if (!IsLiveObject(m_pCountCurve.Get()))
    {
        // The count runs to m_nDestroyed + 0.5 so that half-up rounding reaches the final number
        // before the curve ends. With 12 destroyed, 12 shows once the curve passes 11.5, and
        // GetShownCount's clamp stops 12.5 from showing as 13.
        m_pCountCurve = new COneTimeEasyCurve<float>(nullptr, 0.0f, static_cast<float>(m_nDestroyed + 0.5), time,
                                                     STAT_COUNT_DURATION, 0.0, 0.0);
        // The bonus starts 1.0 s after the count and lasts 0.01 s per second left, so 60 seconds
        // left count up in 0.6 s.
        m_pBonusCurve = new COneTimeEasyCurve<float>(nullptr, 0.0f, 1.0f, time + STAT_BONUS_DELAY,
                                                     m_fSecondsLeft * STAT_BONUS_TIME_FACTOR, 0.0, 0.0);
    }
    m_pCountCurve->Update(time, elapsed);
    m_pBonusCurve->Update(time, elapsed);
}

int CGameStatDlg::GetShownCount() const
{
    const double value = m_pCountCurve ? m_pCountCurve->GetValue() : 0.0;
    return std::min(RoundHalfUp(value), m_nDestroyed);
}

double CGameStatDlg::GetBonusProgress() const
{
    const double value = m_pBonusCurve ? m_pBonusCurve->GetValue() : 0.0;
    // The power makes the bonus start slowly: halfway along the curve the progress is 0.5^1.9 ≈
    // 0.268.
    return std::pow(value, STAT_BONUS_EXPONENT);
}

int CGameStatDlg::GetShownBonus() const
{
    // With 60 seconds left and a progress of 0.268, the shown bonus is 16.08 rounded, which is 16.
    return RoundHalfUp(m_nSecondsLeft * GetBonusProgress());
}

int CGameStatDlg::GetShownTotal() const
{
    // Example: 12 destroyed, a score of 500 and 60 s left give a final total of 680; with 6
    // counted and no bonus yet, 560 is shown. The clamp stops rounding from going past the final
    // value.
    return std::min(10 * m_nDestroyed + m_nScore + m_nSecondsLeft, 10 * GetShownCount() + GetShownBonus() + m_nScore);
}

void CGameStatDlg::Draw(Engine::Controls::CControlsDrawContext& context)
{
    const int total = GetShownTotal();
    // The texts are rewritten every frame from the curves; 125 seconds used shows as 2:05.
    GetChildByID(STAT_TIME)->SetText(CString::Format("%d:%02d", m_nSecondsUsed / 60, m_nSecondsUsed % 60).GetString());
    GetChildByID(STAT_BONUS)->SetText(CString::Format("%d", GetShownBonus()).GetString());
    GetChildByID(STAT_DESTROYED)->SetText(CString::Format("%d", GetShownCount()).GetString());
    GetChildByID(STAT_TOTAL)->SetText(CString::Format("%d", total).GetString());
    // The gain is the shown total minus m_nStartScore, so it counts up along with the total.
    GetChildByID(STAT_GAINED)->SetText(CString::Format("%d", total - m_nStartScore).GetString());
    CPuzzleDlg::Draw(context);
}

// -------------------------------------------------------------------------------------------------
// Hint bubble

void CGameHintDlg::Draw(Engine::Controls::CControlsDrawContext& context)
{
    context.EnableAlphaBlend();
    // The same mirror flags apply to every piece, so each sprite is flipped as well as moved to
    // the other side.
    const uint32_t flags = Engine::Graphics::DRAW_SMOOTH | (m_bMirrorX ? Engine::Graphics::DRAW_MIRROR_X : 0u) |
                           (m_bMirrorY ? Engine::Graphics::DRAW_MIRROR_Y : 0u);
    const float width = static_cast<float>(m_rcClient.right - m_rcClient.left);
    const float height = static_cast<float>(m_rcClient.bottom - m_rcClient.top);
    auto sizeOf = [this](int piece, float& w, float& h) {
        // A piece without a sprite counts as 0 by 0 in the layout, so its neighbours close up over
        // it.
        int iw = 0, ih = 0;
        if (m_pTipSprites[piece])
            m_pTipSprites[piece]->GetFrameSize(iw, ih);
        w = static_cast<float>(iw);
        h = static_cast<float>(ih);
    };
    float w[TIP_PIECE_COUNT], h[TIP_PIECE_COUNT];
    for (int piece = 0; piece < TIP_PIECE_COUNT; ++piece)
        sizeOf(piece, w[piece], h[piece]);
    // Client coordinates: the context's batch sits at the client origin.
    Engine::Graphics::CSpriteBatch& batch = context.GetSpriteBatch();
    auto put = [&](int piece, float x, float y, float scaleX, float scaleY) {
        QueueSprite(batch, m_pTipSprites[piece].Get(), x, y, scaleX, scaleY, Engine::Graphics::COLOR_OPAQUE_WHITE,
                    flags, false);
    };
    // One outer row: its corners at the sides (swapped when mirrored) and the edge stretched
    // between.
    auto row = [&](int left, int edge, int right, float y) {
        const float leftX = m_bMirrorX ? width - w[left] : 0.0f;
        const float rightX = m_bMirrorX ? 0.0f : width - w[right];
        const float edgeX = m_bMirrorX ? w[right] : w[left];
        put(left, leftX, y, 1.0f, 1.0f);
        // Example: with a width of 200 and 16-wide corners, the edge starts at 16 and gets an x
        // scale of 168.
        put(edge, edgeX, y, width - w[left] - w[right], 1.0f);
        put(right, rightX, y, 1.0f, 1.0f);
    };
    const float topY = m_bMirrorY ? height - h[TIP_LEFT_TOP] : 0.0f;
    const float bottomY = m_bMirrorY ? 0.0f : height - h[TIP_LEFT_BOTTOM];
    // The middle band starts below the top corner, or below the bottom corner when mirrored in Y,
    // because the two rows swap places.
    const float middleY = m_bMirrorY ? h[TIP_LEFT_BOTTOM] : h[TIP_LEFT_TOP];
    row(TIP_LEFT_TOP, TIP_TOP, TIP_RIGHT_TOP, topY);
    row(TIP_LEFT_BOTTOM, TIP_BOTTOM, TIP_RIGHT_BOTTOM, bottomY);
    // The sides and the centre are stretched in y over the height left between the top and bottom
    // edges.
    const float middleHeight = height - h[TIP_TOP] - h[TIP_BOTTOM];
    put(TIP_LEFT, m_bMirrorX ? width - w[TIP_LEFT] : 0.0f, middleY, 1.0f, middleHeight);
    put(TIP_RIGHT, m_bMirrorX ? 0.0f : width - w[TIP_RIGHT], middleY, 1.0f, middleHeight);
    put(TIP_CENTER, m_bMirrorX ? w[TIP_RIGHT] : w[TIP_LEFT], middleY, width - w[TIP_LEFT] - w[TIP_RIGHT], middleHeight);
    // Flushed before the children so that they draw over the bubble.
    context.Flush();
    DrawChildren(context);
}

// -------------------------------------------------------------------------------------------------
// Room done

void CRoomDoneMenuDlg::Draw(Engine::Controls::CControlsDrawContext& context)
{
    // The dialog draws first, so the wallpaper lies over it.
    CPuzzleDlg::Draw(context);
    CPlaceObject* source = GetPlaceObject();
    // Without a place object, or without a wallpaper set by the play screen, only the dialog is
    // drawn.
    if (!source || !m_pWallpaper)
        return;
    PlaceSDK::CPlaceLayer* top = source->GetObject()->GetTopLayer();
    Engine::Graphics::PlaceFile::CPlaceFile* file = source->GetPlaceFile();
    if (!top || !file)
        return;
    // The "wallpaper" object is looked up in the place-file layer whose name matches the place
    // object's top layer.
    CPlaceObject& wallpaper = file->GetLayer(top->m_Name.GetString()).GetObject("wallpaper");
    float left = 0.0f, topY = 0.0f;
    wallpaper.GetTopLeft(left, topY);
    m_pWallpaper->SetFrame(1);
    // Screen coordinates: a batch of its own, after what the context holds.
    context.Flush();
    Engine::Graphics::CSpriteBatch batch(context.GetGraphics());
    // Here the position is the object's top-left corner, rounded to whole place coordinates before
    // queueing.
    QueueSprite(batch, m_pWallpaper, static_cast<float>(Engine::Graphics::PlaceFile::RoundPlaceCoordinate(left)),
                static_cast<float>(Engine::Graphics::PlaceFile::RoundPlaceCoordinate(topY)), 1.0f, 1.0f,
                Engine::Graphics::COLOR_OPAQUE_WHITE, 0, false);
    batch.FlushIfBatching();
}
