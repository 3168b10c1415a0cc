#pragma once
// The splash screen, the game's first: up to three full-screen pictures ("splashb", "splash0",
// "splash1" of "spr/splash.spr", those the file holds, in that order), each 4 seconds on its own
// timeline: 1 s fading in from black, 2 s shown, 1 s fading out, the next starting as the previous
// ends. Then it asks for the main menu (exit code 1). It takes no input and hides the cursor. A
// file without any of the pictures finishes at its first tick.

#include "engine/core/String.h"
#include "engine/scene/OneTimeCurves.h"
#include "engine/sprites/SprFile.h"
#include "engine/sprites/SprFileManager.h"
#include "game/screens/GamePart.h"

#include <vector>

class CPartSplash : public CGamePart
{
public:
    static constexpr double PICTURE_SECONDS = 4.0;
    static constexpr const char* SPLASH_SPRITES = "spr/splash.spr";

    // Loads "spr/splash.spr" at once and takes the names of the pictures it holds.
    void Init(CGameApplication* application);
    void Update(double time, double step) override;
    void Draw() override;

    float GetOpacity() const { return m_fOpacity; }
    const std::vector<Engine::CString>& GetPictureNames() const { return m_PictureNames; }
    // The picture drawn now: the last whose timeline holds its current time, else the first; -1
    // without pictures.
    int GetShownPicture() const;

    int m_nExitCode = 0;

private:
    typedef Engine::KeyFramer::COneTimeCurveList<float> CTimeline;
    typedef Engine::KeyFramer::COneTimeEasyCurve<float> CCurve;

    static bool Contains(const CTimeline& timeline);

    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pSprites;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFileLocalManager> m_pSprFiles;
    std::vector<Engine::ref_ptr<CTimeline>> m_Timelines;
    std::vector<Engine::ref_ptr<CCurve>> m_Curves;
    float m_fOpacity = 0.0f;
    CGameApplication* m_pApplication = nullptr;
    std::vector<Engine::CString> m_PictureNames;
    bool m_bStarted = false;
};
