/*
 * Runs the story screen: a pager dialog turns through the shown pack's story pages, drawn as
 * sprite frames that cross-fade, and past the last page a map of the packs appears, with paths
 * drawn frame by frame and a blinking stop. Init must run first: it loads the place file, sprites,
 * font and pager and fixes which pack is shown. Each Update advances one clock that drives the
 * fades, the background scene and the map animation; it also sets which buttons show, acts on the
 * pressed command and eases m_dPagePosition toward the page index, which Draw reads to choose and
 * blend pages. A chosen exit waits in m_nPendingCommand until a fade-out ends and turns it into
 * m_nExitCode.
 */
#include "game/screens/PartHistory.h"

#include "engine/app/SystemTimer.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/LocaleManager.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/SprFile.h"
#include "engine/sprites/Sprite.h"
#include "game/field/PlayerProfile.h"
#include "game/screens/GameApplication.h"
#include "game/screens/GameDrawing.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlaceObject.h"

#include <algorithm>
#include <cmath>

using Engine::ref_ptr;
using Engine::Controls::CBaseControl;
using Engine::Controls::STYLE_DISABLED;
using Engine::Controls::STYLE_VISIBLE;
using Engine::Graphics::PlaceFile::CPlaceLayer;
using Engine::Graphics::PlaceFile::CPlaceObject;
using Engine::Graphics::PlaceFile::CPlaceSpriteObject;
using Engine::KeyFramer::CEndlessTimeSpan;

namespace
{
typedef Engine::KeyFramer::COneTimeEasyCurve<float> CCurve;

template <class T>
bool IsLive(const ref_ptr<T>& object)
{
    return object && object->GetRefCount() >= 1;
}

void Show(CBaseControl* control, bool show)
{
    if (control)
        control->ModifyStyle(STYLE_VISIBLE, show ? STYLE_VISIBLE : 0);
}

void Enable(CBaseControl* control, bool enable)
{
    if (control)
        control->ModifyStyle(STYLE_DISABLED, enable ? 0 : STYLE_DISABLED);
}
} // namespace

// The pager is destroyed only while the controls layer still counts it alive; after that, every
// reference is dropped.
CPartHistory::~CPartHistory()
{
    if (CBaseControl::IsAlive(m_pPager.Get()))
        m_pPager->Destroy();
    m_pPager.Reset();
    m_pFade.Reset();
    m_pMapClock.Reset();
    m_pClock.Reset();
    m_pPlaceFile.Reset();
    m_pCommonSprites.Reset();
    m_pBookSprites.Reset();
    m_pFont.Reset();
    m_pPlaceFiles.Reset();
    m_pSpriteFiles.Reset();
    m_pMapFiles.Reset();
    m_pSoundPart.Reset();
}

void CPartHistory::Init(CGameApplication* application)
{
    m_pApplication = application;
    application->ReportResources();
    if (Engine::Sound::CSampleBank* bank = application->GetSoundBank())
    {
        m_pSoundPart = bank->GetPart("history");
        // Samples are loaded only when the part has none yet.
        if (!m_pSoundPart->IsLoaded())
            m_pSoundPart->LoadSamples();
    }
    Engine::Graphics::CGraphics* graphics = application->GetGraphics();
    m_pPlaceFiles = new Engine::Graphics::PlaceFile::CPlaceFileLocalManager(graphics);
    m_pSpriteFiles = new Engine::Graphics::SprFile::CSprFileLocalManager(graphics);
    m_pMapFiles = new Engine::Graphics::MapFile::CMapFileLocalManager(graphics);
    m_pPlaceFile = m_pPlaceFiles->GetPlaceFile(PLACE_FILE, true);

    Engine::Controls::CControlsBuilder* builder = application->GetGameControlsBuilder();
    if (!builder)
        throw Engine::CException("CPartHistory::Init(...) : FAILED : No controls builder");
    ref_ptr<CPuzzleDlg> pager;
    OpenPuzzleDialog(pager, *builder, *m_pPlaceFile, PAGER_LAYER, false, false);
    // The layer must make a CHistoryPagerDlg; otherwise whatever it made is destroyed and Init
    // throws.
    if (!dynamic_cast<CHistoryPagerDlg*>(pager.Get()))
    {
        if (CBaseControl::IsAlive(pager.Get()))
            pager->Destroy();
        throw Engine::CException("CPartHistory::Init(...) : FAILED : Layer '%s' does not make a pager", PAGER_LAYER);
    }
    SetPager(static_cast<CHistoryPagerDlg*>(pager.Get()));

    // A damaged or outdated profile reads a chapter the level data has.
    application->ClampProfileProgress(Profile());
    // The shown pack is fixed here from the profile, and the page count comes from that pack's
    // page list.
    m_nShownPack = Profile().GetPackIndex();
    m_nPageCount = static_cast<int>(ShownPages().size());

    m_pCommonSprites = m_pSpriteFiles->LoadSprFile(COMMON_SPRITES);
    m_pBookSprites = m_pSpriteFiles->LoadSprFile(BOOK_SPRITES);
    Engine::CLocaleManager* locale = application->CGameApplicationBase::m_pLocaleManager;
    if (!locale)
        throw Engine::CException("CPartHistory::Init(...) : FAILED : No locale manager");
    m_pFont = graphics->CreateFont(m_pCommonSprites.Get(), locale->FindFont("main_menu_font"));
    m_pPager->SetFont(m_pFont.Get(), false);
    m_pBlank = new Engine::Graphics::CPlainSprite(graphics);
}

// The pager starts hidden and disabled. Draw shows it once the book is visible, and Update enables
// it when the fade-in ends.
void CPartHistory::SetPager(CHistoryPagerDlg* pager)
{
    m_pPager = pager;
    Enable(pager, false);
    Show(pager, false);
}

CPlayerProfile& CPartHistory::Profile() const
{
    CPlayerProfile* profile = m_pApplication->GetCurrentProfile();
    if (!profile)
        throw Engine::CException("CPartHistory : FAILED : There is no current player profile");
    return *profile;
}

const std::vector<int>& CPartHistory::ShownPages() const
{
    return m_pApplication->GetLevelPack(m_nShownPack).m_Pages;
}

int CPartHistory::GetLastPack() const
{
    return static_cast<int>(m_pApplication->m_LevelPacks.size()) - 1;
}

int CPartHistory::GetCurrentPack() const
{
    // After Finish the profile has been reset, so the last pack stands in for the current one.
    return m_bFinished ? GetLastPack() : Profile().GetPackIndex();
}

// Outside the last pack, next reaches m_nPageCount, which is the map. In the last pack it stops at
// the final page, where Finish shows instead. With 3 pages, next shows on pages 0 to 2 of other
// packs, but only on 0 and 1 of the last pack.
bool CPartHistory::HasNextPage() const
{
    if (GetCurrentPack() == GetLastPack())
        return m_nPageIndex < m_nPageCount - 1;
    return m_nPageIndex < m_nPageCount;
}

bool CPartHistory::IsLastPageOfLastPack() const
{
    return GetCurrentPack() == GetLastPack() && m_nPageIndex == m_nPageCount - 1;
}

// Splits the eased position into a page and a fraction toward the next page: 1.25 gives page 1 and
// 0.25. A negative position gives 0 and 0; a page past the count gives the count and 0.
void CPartHistory::GetShownPage(int& page, double& fraction) const
{
    page = static_cast<int>(std::floor(m_dPagePosition));
    fraction = m_dPagePosition - page;
    if (m_dPagePosition < 0.0)
    {
        page = 0;
        fraction = 0.0;
    }
    else if (page > m_nPageCount)
    {
        page = m_nPageCount;
        fraction = 0.0;
    }
}

// -------------------------------------------------------------------------------------------------
// Update

void CPartHistory::Update(double time, double step)
{
    // The first tick starts the menu music and the clock, and fades the screen in from 1 to 0.
    if (!IsLive(m_pClock))
    {
        if (ref_ptr<Engine::Sound::CSampleBankPart> common = m_pApplication->GetCommonSoundPart())
            common->PlayMusic("menu", -1.0);
        m_pClock = new CEndlessTimeSpan(nullptr, time);
        m_pClock->Update(time, step);
        m_pFade = new CCurve(m_pClock.Get(), 1.0f, 0.0f, 0.0, FADE_DURATION, 1.0, 1.0);
    }
    m_pClock->Update(time, step);

    if (ref_ptr<Engine::Scene::CScene> scene = m_pPlaceFile->GetScene())
    {
        double sceneTime = m_pClock->GetCurrentTime() - m_pClock->GetStart();
        // Except at the very start of the game (pack 0, level 0), the scene time is moved on by
        // one full pass of its range.
        if (GetCurrentPack() != 0 || Profile().GetLevelIndex() != 0)
        {
            const Engine::Scene::CPlaybackTime& playback = scene->m_PlaybackTime;
            sceneTime += (playback.GetTimeRangeEnd() - playback.m_fRangeStart) / playback.m_fRate;
        }
        m_pPlaceFile->SetTime(sceneTime);
    }

    // With 3 pages outside the last pack: page 0 shows Back and Next, pages 1 and 2 show Previous
    // and Next, and the map page 3 shows Previous and Play.
    const struct
    {
        int m_nId;
        bool m_bShown;
    } buttons[] = {
        {BUTTON_PREVIOUS, m_nPageIndex > 0},
        {BUTTON_NEXT, HasNextPage()},
        {BUTTON_BACK, m_nPageIndex == 0},
        {BUTTON_PLAY, !HasNextPage() && !IsLastPageOfLastPack()},
        {BUTTON_FINISH, IsLastPageOfLastPack()},
    };
    for (const auto& button : buttons)
        Show(m_pPager->FindChildByID(button.m_nId).Get(), button.m_bShown);

    // The command is cleared as it is read, so each press acts once.
    const int pressed = m_pPager->m_nCommand;
    m_pPager->m_nCommand = 0;
    if (pressed != 0)
        PressButton(pressed);

    // Each tick the position covers the fraction step * PAGE_SPEED of the remaining distance. If
    // that fraction is 0.1, going from page 0 to page 1 reads 0.1, 0.19, 0.271 and so on.
    m_dPagePosition += (m_nPageIndex - m_dPagePosition) * step * PAGE_SPEED;

    // A finished fade with no pending command was the fade-in: the pager is enabled and the fade
    // is dropped. With a command pending, it was the fade-out, and its end sets the exit code.
    if (IsLive(m_pFade) && m_pFade->IsFinished())
    {
        if (m_nPendingCommand == 0)
        {
            Enable(m_pPager.Get(), true);
            m_pFade.Reset();
        }
        else
        {
            m_nExitCode = m_nPendingCommand;
        }
    }
    m_fDim = IsLive(m_pFade) ? m_pFade->GetValue() : 0.0f;
    // A pending command starts the fade-out and disables the pager, so no further press is taken.
    if (m_nPendingCommand != 0 && !IsLive(m_pFade))
    {
        m_pFade = new CCurve(m_pClock.Get(), 0.0f, 1.0f, 0.0, FADE_DURATION, 1.0, 1.0);
        Enable(m_pPager.Get(), false);
    }
    // The map frame counts MAP_FRAME_RATE frames per second from the map clock's start.
    if (IsLive(m_pMapClock))
        m_nMapFrame = static_cast<int>((m_pMapClock->GetCurrentTime() - m_pMapClock->GetStart()) * MAP_FRAME_RATE);
}

// Next and Play step forward up to the map, where a further press asks to play. Reaching the map
// starts the map clock once. Previous and Back step back, and from page 0 they ask for the menu.
// Finish ends the story.
void CPartHistory::PressButton(int id)
{
    switch (id)
    {
    case BUTTON_NEXT:
    case BUTTON_PLAY:
        if (m_nPageIndex < m_nPageCount)
            ++m_nPageIndex;
        else
            m_nPendingCommand = COMMAND_PLAY;
        if (m_nPageIndex == m_nPageCount && !IsLive(m_pMapClock))
            m_pMapClock = new CEndlessTimeSpan(m_pClock.Get(), MAP_DELAY);
        break;
    case BUTTON_PREVIOUS:
    case BUTTON_BACK:
    case BUTTON_FINISH:
        if (id == BUTTON_FINISH)
            Finish();
        else if (m_nPageIndex != 0)
            --m_nPageIndex;
        else
            m_nPendingCommand = COMMAND_MENU;
        break;
    default:
        break;
    }
}

// Resets the profile's progress and marks the screen finished, so GetCurrentPack reads the last
// pack. It then saves the configuration and asks for the menu.
void CPartHistory::Finish()
{
    Profile().ResetProgress(true, true);
    m_bFinished = true;
    m_pApplication->SaveConfig();
    m_nPendingCommand = COMMAND_MENU;
}

// -------------------------------------------------------------------------------------------------
// Draw

void CPartHistory::FillScreen(float alpha)
{
    ::FillScreen(*m_pApplication->GetGraphics(), m_pBlank.Get(), alpha);
}

void CPartHistory::Draw()
{
    Engine::Graphics::CGraphics* graphics = m_pApplication->GetGraphics();
    CPlaceLayer& book = m_pPlaceFile->GetLayer("book");
    // The book's visibility is the top byte of that object's packed colour over 255: a byte of 128
    // gives about 0.5. At 0, only the book is drawn.
    const float bookAlpha = static_cast<float>(book.GetObject("book_fade_end").GetObject()->GetPackedColor() >> 24) / 255.0f;
    book.Draw(0.0f, 0.0f, 1.0f);
    if (bookAlpha == 0.0f)
        return;
    // Shown only: the pager takes input as Update allows.
    Show(m_pPager.Get(), true);

    int page = 0;
    double fraction = 0.0;
    GetShownPage(page, fraction);
    graphics->SetBlendPair(Engine::Graphics::BLEND_SRC_ALPHA, Engine::Graphics::BLEND_INV_SRC_ALPHA);
    graphics->EnableAlphaBlend();

    const std::vector<int>& pages = ShownPages();
    if (!pages.empty())
    {
        CPlaceSpriteObject& frames = m_pPlaceFile->GetLayer("frames").GetObject("frames").AsSpriteObject();
        Engine::Graphics::CSprite* sprite = frames.GetSprite();
        float left = 0.0f, top = 0.0f;
        frames.GetTopLeft(left, top);
        left = std::floor(left + 0.5f);
        top = std::floor(top + 0.5f);
        // The pages cross-fade: the next one over the last, wherever their sheets lie.
        Engine::Graphics::CSpriteBatch batch(graphics, Engine::Graphics::BATCH_IN_ORDER);
        // The list's last page stands in for the map's place past its end.
        const size_t shown = std::min(static_cast<size_t>(page), pages.size() - 1);
        if (sprite)
        {
            sprite->SetFrame(pages[shown]);
            // The current page fades out as the fraction grows, never brighter than the book.
            QueueSprite(batch, sprite, left, top, 1.0f, 1.0f,
                        WhiteWithAlpha(std::min(bookAlpha, static_cast<float>(1.0 - fraction))), 0, false);
            // The next list page fades in over it with the fraction, only while there is such a
            // page.
            if (page < m_nPageCount - 1 && fraction > 0.0)
            {
                sprite->SetFrame(pages[static_cast<size_t>(page) + 1]);
                QueueSprite(batch, sprite, left, top, 1.0f, 1.0f, WhiteWithAlpha(static_cast<float>(fraction)), 0,
                            false);
            }
        }
        batch.FlushIfBatching();
    }

    // blink is true for the second half of each BLINK_PERIOD.
    const bool blink = std::fmod(Engine::CSystemTimer::GetInstance().GetSeconds(), BLINK_PERIOD) >= BLINK_PERIOD / 2;
    // The map fades in with the fraction once the position passes the last list page.
    if (page >= m_nPageCount - 1 && fraction > 0.0)
        DrawMap(static_cast<float>(fraction), blink);

    if (Engine::Controls::CControlsManager* controls = m_pApplication->GetGameControlsManager())
        controls->DrawControls(controls->GetDesktop().Get(), {});
    if (m_fDim > 0.0f)
        FillScreen(m_fDim);
}

void CPartHistory::DrawMap(float alpha, bool blink)
{
    Engine::Graphics::CGraphics* graphics = m_pApplication->GetGraphics();
    graphics->SetBlendPair(Engine::Graphics::BLEND_SRC_ALPHA, Engine::Graphics::BLEND_INV_SRC_ALPHA);
    const uint32_t color = WhiteWithAlpha(alpha);
    // The map, the paths over it, the stops over them.
    Engine::Graphics::CSpriteBatch batch(graphics, Engine::Graphics::BATCH_IN_ORDER);
    QueueSprite(batch, m_pPlaceFile->GetLayer("map").GetObject("map").AsSpriteObject().GetSprite(), 0.0f, 0.0f, 1.0f,
                1.0f, color, 0, false);
    CPlaceLayer& levels = m_pPlaceFile->GetLayer("levels");
    int before = 0;
    // A path is drawn for each pack before the shown one, each played out after the frames of the
    // paths before it. With a first path of 10 frames and map frame 14, the first path shows frame
    // 9 (13 clamped) and the second shows frame 3.
    for (int i = 0; i < m_nShownPack; ++i)
    {
        CPlaceSpriteObject& path = levels.GetObject(Engine::CString::Format("level%d", i).GetString()).AsSpriteObject();
        Engine::Graphics::CSprite* sprite = path.GetSprite();
        if (!sprite)
            continue;
        const int frames = sprite->GetFrameCount();
        sprite->SetFrame(std::clamp(m_nMapFrame - before - 1, 0, std::max(frames - 1, 0)));
        before += frames;
        QueueSprite(batch, sprite, static_cast<float>(path.GetLeft()), static_cast<float>(path.GetTop()), 1.0f, 1.0f,
                    color, 0, false);
    }
    // Stops of earlier packs come from "points"; the shown pack's stop comes from "points2" and is
    // drawn only on blink ticks.
    for (int i = 0; i <= m_nShownPack; ++i)
    {
        const bool current = i == m_nShownPack;
        if (current && !blink)
            continue;
        CPlaceLayer& points = m_pPlaceFile->GetLayer(current ? "points2" : "points");
        CPlaceSpriteObject& point =
            points.GetObject(Engine::CString::Format("point%d", i + 1).GetString()).AsSpriteObject();
        QueueSprite(batch, point.GetSprite(), static_cast<float>(point.GetCenterX()),
                    static_cast<float>(point.GetCenterY()), 1.0f, 1.0f, color, 0, true);
    }
    batch.FlushIfBatching();
}
