// The play screen's frame, back to front: the pack's scenery, the field, the heads-up display, the
// top menu, the zoomed hint and statistics dialogs, the dark overlay, the other dialogs and the
// exit fade.

#include "engine/controls/ControlsManager.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/LocaleManager.h"
#include "engine/core/Noise.h"
#include "engine/graphics/Graphics.h"
#include "engine/particles/ZeltParticleEmitter.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/sprites/SprFile.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/TextRenderer.h"
#include "game/field/FieldItem.h"
#include "game/field/GameState.h"
#include "game/field/PlayerProfile.h"
#include "game/screens/GameApplication.h"
#include "game/screens/GameDrawing.h"
#include "game/screens/LevelDlgs.h"
#include "game/screens/PartGame.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlaceObject.h"
#include "placesdk/PlaceRect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using Engine::ref_ptr;
using Engine::Controls::CBaseControl;
using Engine::Graphics::PlaceFile::CPlaceLayer;
using Engine::Graphics::PlaceFile::CPlaceObject;
using Engine::Graphics::PlaceFile::CPlaceSpriteObject;

namespace
{
// The clouds wrap around the 800-pixel screen; the statistics zoom about its centre.
constexpr float SCREEN_WIDTH = 800.0f;
constexpr float STAT_ZOOM_X = 400.0f;
constexpr float STAT_ZOOM_Y = 300.0f;
constexpr uint32_t TEXT_CENTRED = 0x21;
constexpr double PI = 3.14159265358979323846;

void Blend(Engine::Graphics::CGraphics& graphics)
{
    graphics.SetBlendPair(Engine::Graphics::BLEND_SRC_ALPHA, Engine::Graphics::BLEND_INV_SRC_ALPHA);
}

// Each sprite object of the layer.
template <class F>
void ForEachSprite(CPlaceLayer& layer, F visit)
{
    // The index counts only sprite objects, so objects that are not sprites do not shift the index
    // handed to the visitor; the swinging layer uses it to give each object its own phase.
    int index = 0;
    for (PlaceSDK::CPlaceObject* element : layer.GetLayer()->GetObjects())
    {
        CPlaceObject* object = CPlaceObject::FromElement(element);
        if (auto* sprite = dynamic_cast<CPlaceSpriteObject*>(object))
            visit(*sprite, index++);
    }
}

// The text is laid out over the whole of the box's rectangle, so the box's size alone decides
// where the centred text lands.
void DrawCentred(Engine::Graphics::CTextRenderer& renderer, CPlaceObject& box, const char* text)
{
    const Engine::Geometry::CRect rect = box.GetRect();
    renderer.DrawTextUTF8(static_cast<float>(rect.left), static_cast<float>(rect.top), text,
                          static_cast<int>(std::strlen(text)), static_cast<float>(rect.right - rect.left),
                          static_cast<float>(rect.bottom - rect.top), 1.0f, 1.0f, TEXT_CENTRED, 0);
}

// The value of the record's overlay curve; 0 for a time object that is no float curve.
float OverlayValue(const Engine::KeyFramer::CBaseTimeObject& curve)
{
    auto* values = dynamic_cast<const Engine::KeyFramer::CBaseOneTimeCurve<float>*>(&curve);
    return values ? values->GetValue() : 0.0f;
}

int ClampFrame(Engine::Graphics::CSprite& sprite, int frame)
{
    // The upper bound is kept at zero or more, because std::clamp needs low not above high; a
    // sprite with no frames gets frame 0.
    return std::clamp(frame, 0, std::max(sprite.GetFrameCount() - 1, 0));
}
} // namespace

void CPartGame::FillScreen(float alpha)
{
    ::FillScreen(*m_pGraphics, m_pBlank.Get(), alpha);
}

// Every layer in the frame is timed by this one clock, so the water, clouds, swinging decorations,
// time indicator and time bar animate together.
void CPartGame::Draw()
{
    Engine::Graphics::CGraphics& graphics = *m_pGraphics;
    const CGameState& state = *m_pGameState;
    const double clock = GetClockSeconds();
    // 1., 2.
    graphics.EnableAlphaBlend();
    // While the exit runs, the scenery, the panel and the heads-up display are not drawn, but the
    // field and the texts still are.
    if (!state.exitRunning)
        DrawScenery(clock);
    // 3.
    m_pGameState->DrawField(&graphics);
    if (m_pFieldEffectManager)
        m_pFieldEffectManager->Render();
    // 4.
    if (!state.exitRunning)
        DrawHudPanel(clock);
    // 5.
    Blend(graphics);
    if (!state.exitRunning)
        m_pGameState->DrawHud();
    // 6.
    DrawTexts();
    // 7.
    Engine::Controls::CControlsManager* controls = m_pApplication->GetGameControlsManager();
    if (controls && CBaseControl::IsAlive(m_pTopMenu.Get()))
        controls->DrawControl(m_pTopMenu.Get(), nullptr);
    // 8.
    CBaseControl* hint = GetFirstHintDialog();
    if (hint)
    {
        const Engine::Geometry::CPoint anchor = GetFirstHintPoint();
        DrawZoomed(hint, static_cast<float>(anchor.x), static_cast<float>(anchor.y));
    }
    if (m_pStatDlg)
        DrawZoomed(m_pStatDlg, STAT_ZOOM_X, STAT_ZOOM_Y);
    // 9., 10.
    graphics.EnableAlphaBlend();
    Blend(graphics);
    // The room value comes from the record's overlay curve while it is live; otherwise it is 1
    // once the room is done and 0 before.
    const float room = IsLive(state.overlayCurve) ? OverlayValue(*state.overlayCurve) : state.roomDoneFlag ? 1.0f : 0.0f;
    // The door amount only counts while no exit runs; during the exit it is passed as 0.
    const float overlay =
        GetOverlayAlpha(m_fDim, m_fBackgroundFade, room, state.exitRunning ? 0.0f : state.exitDoorAmount);
    if (overlay > 0.0f)
        FillScreen(overlay);
    // 11.
    if (controls)
    {
        // The top menu and the zoomed dialogs were already drawn in steps 7 and 8, so they go in
        // the hidden list of the desktop pass.
        std::vector<CBaseControl*> hidden = {m_pTopMenu.Get()};
        if (hint)
            hidden.push_back(hint);
        if (m_pStatDlg)
            hidden.push_back(m_pStatDlg);
        controls->DrawControls(controls->GetDesktop().Get(), hidden);
    }
    // 12.
    graphics.EnableAlphaBlend();
    // The exit fade is filled last, over every dialog.
    if (IsLive(m_pExitFadeCurve))
        FillScreen(m_pExitFadeCurve->GetValue());
}

void CPartGame::DrawScenery(double clock)
{
    Engine::Graphics::CGraphics& graphics = *m_pGraphics;
    // With dirty rectangles in use, the clouds and the swinging decorations are skipped.
    const bool software = graphics.UsesDirtyRects();
    // The clouds overlap: each over the ones before it.
    Engine::Graphics::CSpriteBatch batch(&graphics, Engine::Graphics::BATCH_IN_ORDER);
    // Water.
    if (CPlaceLayer* water = m_pLevelPlace->FindLayer("water"))
        ForEachSprite(*water, [&](CPlaceSpriteObject& object, int) {
            Engine::Graphics::CSprite* sprite = object.GetSprite();
            if (!sprite)
                return;
            // f runs from 0 to 1 every 4 seconds. With a frame 64 high at clock 1, f is 0.25 and
            // the first row is 32 × 0.75 = 24. The start row then slides toward 0 and jumps back
            // to half the frame.
            const float f = std::fmod(0.25f * static_cast<float>(clock), 1.0f);
            int frameWidth = 0, frameHeight = 0;
            sprite->GetFrameSize(frameWidth, frameHeight);
            const int top = static_cast<int>((frameHeight / 2) * (1.0f - f));
            const Engine::Geometry::CRect rect = object.GetRect();
            sprite->DrawRotatedRegionFromRow(static_cast<float>(rect.left + rect.right) / 2.0f,
                                             static_cast<float>(rect.top + rect.bottom) / 2.0f,
                                             object.GetObject()->GetRect().m_fAngle, top, object.GetWidth(),
                                             object.GetHeight());
        });
    m_pLevelPlace->GetLayer("background").Draw(0.0f, 0.0f, 1.0f);
    if (CPlaceLayer* second = m_pLevelPlace->FindLayer("background2"))
        second->Draw(0.0f, 0.0f, 1.0f);
    // Clouds.
    if (CPlaceLayer* clouds = m_pLevelPlace->FindLayer("clouds"); clouds && !software)
        ForEachSprite(*clouds, [&](CPlaceSpriteObject& object, int) {
            const float velocity = object.GetFloatProperty("velocity");
            float left = 0.0f, top = 0.0f;
            object.GetTopLeft(left, top);
            // The sum is wrapped into the screen width (fmod keeps the sign, so m lies between
            // -800 and 800), and three copies one screen apart cover the whole width. Example:
            // left 100, velocity 20, clock 40 gives 900, so m is 100 and the copies land at 900,
            // 100 and -700.
            const float m = std::fmod(left + static_cast<float>(clock) * velocity, SCREEN_WIDTH);
            for (float x : {m + SCREEN_WIDTH, m, m - SCREEN_WIDTH})
                QueueSprite(batch, object.GetSprite(), x, top, 1.0f, 1.0f, Engine::Graphics::COLOR_OPAQUE_WHITE,
                            Engine::Graphics::DRAW_SMOOTH, false);
        });
    // The queued clouds are flushed before the blend pair is set for the layers after them.
    batch.FlushIfBatching();
    Blend(graphics);
    // Swinging decorations.
    if (CPlaceLayer* swinging = m_pLevelPlace->FindLayer("active_background"); swinging && !software)
        ForEachSprite(*swinging, [&](CPlaceSpriteObject& object, int i) {
            Engine::Graphics::CSprite* sprite = object.GetSprite();
            if (!sprite)
                return;
            // The sine bounds the swing to plus or minus angle_amp degrees, converted to radians.
            // Multiplying the index by 1338 shifts the noise input per object, so the objects do
            // not swing in step.
            const float angle = static_cast<float>(
                std::sin(Engine::Geometry::Noise1(static_cast<float>(clock) * object.GetFloatProperty("angle_speed") + 1338.0f * i)) *
                object.GetFloatProperty("angle_amp") / 180.0 * PI);
            const int point[2] = {object.GetCenterX(), object.GetCenterY()};
            sprite->DrawRotatedAtPoint(point, angle);
        });
    // The relic.
    // An indefinite offset is read again from its curve.
    if (std::isnan(m_fRelicOffset) && IsLive(m_pRelicCurve))
        m_fRelicOffset = m_pRelicCurve->GetValue();
    // The relic is drawn shifted horizontally by the offset that its curve drives.
    m_pRelicObject->Draw(m_fRelicOffset, 0.0f, true, 1.0f);
    graphics.EnableAlphaBlend();
}

void CPartGame::DrawHudPanel(double clock)
{
    CPlaceLayer& top = m_pGamePlace->GetLayer("top_menu");
    top.GetObject("bonus_bg").Draw(0.0f, 0.0f, true, 1.0f);
    // The idle sprite's name is built from the variant plus one, so variant 0 reads "lama1". If no
    // such sprite exists, nothing is drawn at "budda".
    Engine::Graphics::CSprite* idle =
        m_pGameSprites->GetSprite(Engine::CString::Format("lama%d", m_nIdleVariant + 1).GetString());
    CPlaceObject& budda = top.GetObject("budda");
    if (idle)
    {
        idle->SetFrame(ClampFrame(*idle, m_nIdleFrame));
        const int point[2] = {budda.GetCenterX(), budda.GetCenterY()};
        idle->DrawCenteredAtPoint(point);
    }
    top.GetObject("top_menu_bg").Draw(0.0f, 0.0f, true, 1.0f);
    // The time indicator.
    const bool low = IsTimeLow();
    CPlaceObject& indicatorObject = top.GetObject("time_indicator");
    const Engine::Geometry::CRect indicatorRect = indicatorObject.GetRect();
    if (Engine::Graphics::CSprite* indicator = m_pGameSprites->GetSprite(low ? "time_indicator_low" : "time_indicator"))
    {
        // When time is low, both the period and the rate are m_fTimeLowPeriod. Otherwise the frame
        // is 15 times the clock modulo 9: at clock 10 this gives 15 × 1 = frame 15, clamped to the
        // sprite's frames.
        const double period = low ? m_fTimeLowPeriod : 9.0;
        const double rate = low ? m_fTimeLowPeriod : 15.0;
        indicator->SetFrame(ClampFrame(*indicator, static_cast<int>(rate * std::fmod(clock, period))));
        indicator->DrawInt(indicatorRect.left, indicatorRect.top);
    }
    // The time bar.
    const Engine::Geometry::CRect area = top.GetObject("time_indicator_fill_area").GetRect();
    const int h = area.bottom - area.top;
    // y is the top of the filled part. Example: an area 200 high at fraction 0.4 gives a fill of
    // 80, so y is 80 above the area's bottom.
    const int fill = static_cast<int>(h * GetTimeFraction());
    const int y = area.bottom - fill;
    if (Engine::Graphics::CSprite* anim = m_pGameSprites->GetSprite("time_anim"))
    {
        anim->SetFrameWrapped(static_cast<int>(9.0 * clock));
        int width = 0, height = 0;
        anim->GetFrameSize(width, height);
        // The animation is drawn 15 pixels right of the indicator's left edge, with its bottom 5
        // pixels below the fill's top.
        anim->Draw(static_cast<float>(indicatorRect.left + 15), static_cast<float>(y + 5 - height));
    }
    if (Engine::Graphics::CSprite* line = m_pGameSprites->GetSprite("time_line"))
    {
        int width = 0, height = 0;
        line->GetFrameSize(width, height);
        // s equals y minus the indicator's top, so the line sprite, placed at the indicator's top,
        // shows only its rows from the fill's top down.
        const int s = (h - fill) + (area.top - indicatorRect.top);
        line->DrawRegionFromRow(indicatorRect.left, y, s, width, height - s);
    }
    // The emitter follows the fill's top, 4 pixels left of the indicator's horizontal centre.
    if (m_pTimeLineEmitter)
        m_pTimeLineEmitter->SetPosition(
            static_cast<float>((indicatorRect.right - indicatorRect.left) / 2 + indicatorRect.left - 4),
            static_cast<float>(y), 0.0f);
}

void CPartGame::DrawTexts()
{
    // During the exit the texts come from the "room" layer and show only the score title and the
    // score; the level title, the lives and the level number are left out.
    const bool room = m_pGameState->exitRunning;
    CPlaceLayer& layer = m_pGamePlace->GetLayer(room ? "room" : "top_menu");
    Engine::CLocaleManager& locale = *m_pApplication->CGameApplicationBase::m_pLocaleManager;
    const CPlayerProfile& profile = Profile();
    Engine::Graphics::CTextRenderer renderer(m_pGraphics);
    renderer.SetFont(m_pSmallFont.Get());
    DrawCentred(renderer, layer.GetObject("score_title"), locale.FindString("GAME_SCORE_TITLE").GetString());
    if (!room)
    {
        DrawCentred(renderer, layer.GetObject("level_title"), locale.FindString("GAME_LEVEL_TITLE").GetString());
        renderer.SetFont(m_pScoreBigFont.Get());
        // Lives are shown as 0 when the count is negative or the exit code is game over.
        const int lives = profile.GetLives() < 0 || m_nExitCode == EXIT_GAME_OVER ? 0 : profile.GetLives();
        DrawCentred(renderer, layer.GetObject("life_count"), Engine::CString::Format("%d", lives).GetString());
    }
    renderer.SetFont(m_pScoreFont.Get());
    if (!room)
    {
        int pack = profile.GetPackIndex();
        int level = profile.GetLevelIndex();
        // A shown pack of 0 or more overrides the profile's position, so the number stays on the
        // level just played while the profile has already moved on.
        if (m_nShownPack >= 0)
        {
            pack = m_nShownPack;
            level = m_nShownLevel;
        }
        const CLevelPackDesc& shown = m_pApplication->GetLevelPack(pack);
        // The level is kept to the shown pack's last index before being made one-based.
        level = std::min(level, static_cast<int>(shown.m_Levels.size()) - 1);
        const Engine::CString text =
            FormatLevelNumber(locale.FindString("GAME_LEVEL_NUMBER").GetString(), pack + 1, level + 1);
        DrawCentred(renderer, layer.GetObject("level_number_area"), text.GetString());
    }
    // The shown score is rounded half up: 12.5 shows as 13.
    const Engine::CString score = Engine::CString::Format("%d", static_cast<int>(std::floor(m_dShownScore + 0.5)));
    DrawCentred(renderer, layer.GetObject("score_area"), score.GetString());
}

void CPartGame::DrawZoomed(CBaseControl* dialog, float px, float py)
{
    Engine::Controls::CControlsManager* controls = m_pApplication->GetGameControlsManager();
    auto* fading = dynamic_cast<CPuzzleDlg*>(dialog);
    // Only dialogs that are CPuzzleDlg, and only when a controls manager exists, are drawn here;
    // anything else is skipped.
    if (!controls || !fading)
        return;
    const float t = 1.0f - fading->GetFadeValue();
    m_pGraphics->SetGlobalAlpha(std::clamp(t, 0.0f, 1.0f));
    const float k = GetZoomScale(t, fading->m_bFadeOutWanted != 0);
    // The matrix scales by k about (px, py), which stays fixed. Example: with k 0.5 and px 400, x
    // 0 maps to 200 and x 400 stays at 400.
    m_pGraphics->SetSpriteTransform(Engine::Geometry::CMatrix23(k, 0.0f, px - k * px, 0.0f, k, py - k * py));
    controls->DrawControl(dialog, nullptr);
    // The identity transform and full alpha are restored so that later drawing is not scaled or
    // faded.
    m_pGraphics->SetSpriteTransform(Engine::Geometry::CMatrix23(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f));
    m_pGraphics->SetGlobalAlpha(1.0f);
}
