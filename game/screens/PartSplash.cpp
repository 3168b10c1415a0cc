/*
 * Plays the splash pictures one after another. Init collects which of the three picture names the
 * sprite file holds. The first Update builds one timeline per picture, each with three curves
 * (fade in, hold, fade out). Every later Update advances the timelines, takes the opacity from the
 * timeline that holds its current time, and sets exit code 1 once the last timeline has passed.
 * Draw stretches the picture that GetShownPicture picks over the whole screen at that opacity, so
 * Init must run before the first Update or Draw.
 */
#include "game/screens/PartSplash.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/sprites/Sprite.h"
#include "game/screens/GameApplication.h"

#include <algorithm>

using Engine::ref_ptr;

void CPartSplash::Init(CGameApplication* application)
{
    m_pApplication = application;
    m_fOpacity = 0.0f;
    m_pSprFiles = new Engine::Graphics::SprFile::CSprFileLocalManager(application->GetGraphics());
    m_pSprites = m_pSprFiles->GetSprFileNow(SPLASH_SPRITES);
    // Missing names are skipped, so the index in m_PictureNames is the order in which the pictures
    // play.
    for (const char* name : {"splashb", "splash0", "splash1"})
    {
        if (m_pSprites->HasAnimSprite(name))
            m_PictureNames.push_back(name);
    }
}

bool CPartSplash::Contains(const CTimeline& timeline)
{
    // Both ends are inclusive: at the boundary between two timelines both match, and the later one
    // wins because Update and GetShownPicture take the last match.
    return timeline.GetStart() <= timeline.GetCurrentTime() &&
           timeline.GetStart() + timeline.GetDuration() >= timeline.GetCurrentTime();
}

void CPartSplash::Update(double time, double step)
{
    // The timelines start from the time of the first tick, not from Init, so time spent loading
    // does not cut into the first picture.
    if (!m_bStarted)
    {
        m_bStarted = true;
        CGamePart::m_bShowCursor = false;
        for (size_t i = 0; i < m_PictureNames.size(); ++i)
        {
            // Picture i is delayed by 4 s times i: the third picture (i = 2) gets an offset of 8
            // s.
            const double offset = PICTURE_SECONDS * static_cast<double>(i);
            ref_ptr<CTimeline> timeline = new CTimeline(nullptr, time + offset);
            m_Timelines.push_back(timeline);
            timeline->Update(time, step);
            // The curves rise from 0 to 1 over 1 s, hold at 1 for 2 s, then fall from 1 to 0 over
            // 1 s.
            m_Curves.push_back(new CCurve(timeline.Get(), 0.0f, 1.0f, offset, 1.0, 1.0, 1.0));
            m_Curves.push_back(new CCurve(timeline.Get(), 1.0f, 1.0f, offset + 1.0, 2.0, 1.0, 1.0));
            m_Curves.push_back(new CCurve(timeline.Get(), 1.0f, 0.0f, offset + 3.0, 1.0, 1.0, 1.0));
            // The duration is recomputed from the curves just added; Contains and the exit test
            // both read it.
            timeline->UpdateDuration();
        }
    }
    // A file without pictures has nothing to show.
    if (m_Timelines.empty())
    {
        m_nExitCode = 1;
        return;
    }
    for (const ref_ptr<CTimeline>& timeline : m_Timelines)
        timeline->Update(time, step);
    // If no timeline holds the current time, the opacity keeps its value from the last tick.
    for (const ref_ptr<CTimeline>& timeline : m_Timelines)
    {
        if (!Contains(*timeline))
            continue;
        const Engine::KeyFramer::CBaseOneTimeCurve<float>* curve = timeline->GetCurrentCurve();
        m_fOpacity = curve ? curve->GetValue() : 0.0f;
    }
    const CTimeline& last = *m_Timelines.back();
    // The exit comes only once the time is strictly past the last timeline's end, and it is set
    // again on every later tick.
    if (last.GetStart() + last.GetDuration() < last.GetCurrentTime())
        m_nExitCode = 1;
}

int CPartSplash::GetShownPicture() const
{
    if (m_PictureNames.empty())
        return -1;
    // Without a matching timeline the first picture is chosen, as happens before the first Update,
    // when there are no timelines yet.
    int shown = 0;
    for (size_t i = 0; i < m_Timelines.size(); ++i)
    {
        if (Contains(*m_Timelines[i]))
            shown = static_cast<int>(i);
    }
    return shown;
}

void CPartSplash::Draw()
{
    Engine::Graphics::CGraphics* graphics = m_pApplication->GetGraphics();
    // Each frame is cleared to black, so the fades go from and to black.
    graphics->SetClearColor(Engine::CColor(0.0f, 0.0f, 0.0f, 1.0f));
    graphics->gClear(Engine::Graphics::CLEAR_COLOR);
    graphics->SetBlendPair(Engine::Graphics::BLEND_SRC_ALPHA, Engine::Graphics::BLEND_INV_SRC_ALPHA);
    graphics->EnableAlphaBlend();
    const int shown = GetShownPicture();
    if (shown < 0)
        return;
    Engine::Graphics::CSprite* picture = m_pSprites->GetSprite(m_PictureNames[size_t(shown)].GetString());
    int width = 0;
    int height = 0;
    // A frame of zero size is skipped, because the scale below would divide by zero.
    picture->GetFrameSize(width, height);
    if (width <= 0 || height <= 0)
        return;
    const Engine::Graphics::CGraphics::CParams& screen = graphics->GetParams();
    const float alpha = std::clamp(m_fOpacity, 0.0f, 1.0f);
    Engine::Graphics::CSpriteBatch batch(graphics);
    // The white tint leaves the picture's colours unchanged; only alpha fades. The scale stretches
    // the frame to the screen: a 1024×768 frame on a 1920×1080 screen scales by 1.875 and 1.40625.
    batch.DrawColoredScaled(Engine::CColor::PackRGBA(1.0f, 1.0f, 1.0f, alpha), picture, 0.0f, 0.0f,
                            static_cast<float>(screen.m_nWidth) / static_cast<float>(width),
                            static_cast<float>(screen.m_nHeight) / static_cast<float>(height));
}
