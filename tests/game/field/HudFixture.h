#pragma once
// A board with the heads-up display's bonus sprites and buttons: the figures library holds
// "bonus1".."bonus8" with their "_v" sprites, the bars "bonus_b0".."bonus_b10", the statue
// bonuses "sbonus1".."sbonus5" with their "_a" sprites, a relic of odd width and one of even width; the game layout's layer "top_menu" holds the sprite
// objects "bonus1".."bonus11" (button k + 1 at x = 100 k, y = 10, 30 x 20; a board may have fewer,
// ButtonCount) and "bonus1_a".."bonus8_a" (at x = 100 k + 50, y = 40), except "bonus3_a", which is a
// point object.

#include "EffectsFixture.h"

#include "engine/placefile/PlaceFileManager.h"
#include "tools/PlaceBuilder.h"

namespace BoardTest
{

class HudBoard : public EffectsBoard
{
public:
    std::vector<SSpriteSpec> Sprites() const override
    {
        std::vector<SSpriteSpec> specs = FigureSprites();
        static std::vector<std::string> names;
        if (names.empty())
        {
            for (int k = 1; k <= 8; ++k)
            {
                names.push_back("bonus" + std::to_string(k));
                names.push_back("bonus" + std::to_string(k) + "_v");
            }
            for (int k = 0; k <= 10; ++k)
                names.push_back("bonus_b" + std::to_string(k));
            for (int k = 1; k <= 5; ++k)
            {
                names.push_back("sbonus" + std::to_string(k));
                names.push_back("sbonus" + std::to_string(k) + "_a");
            }
        }
        for (const std::string& name : names)
            specs.push_back({name.c_str(), 2, 20, 16});
        specs.push_back({"relic", 2, 33, 20});
        specs.push_back({"relic_even", 2, 34, 20});
        specs.push_back({"spring", 4, 40, 30});
        return specs;
    }

    // The buttons "bonus1" and on of "top_menu": the eight tool slots and the super bonus slots.
    virtual int ButtonCount() const { return 11; }

    void SetUp() override
    {
        static bool registered = false;
        if (!registered)
        {
            PlaceBuild::RegisterTypes();
            registered = true;
        }
        EffectsBoard::SetUp();
        std::string description = "file spr/figures" + std::to_string(m_nLibraries) + ".spr\nsprite glass\nlayer top_menu\n";
        for (int k = 0; k < ButtonCount(); ++k)
            description += "object sprite bonus" + std::to_string(k + 1) + " sprite=glass at=" + std::to_string(100 * k) +
                           ",10 size=30,20 pivot=0,0\n";
        for (int k = 0; k < 8; ++k)
            description += std::string(k == 2 ? "object point" : "object sprite") + " bonus" + std::to_string(k + 1) +
                           "_a" + (k == 2 ? "" : " sprite=glass") + " at=" + std::to_string(100 * k + 50) +
                           ",40 size=30,20 pivot=0,0\n";
        const std::vector<uint8_t> bytes = PlaceBuild::BuildPlace(description);
        const std::string path = "place/hud" + std::to_string(m_nLibraries) + ".place";
        m_Folder.Write(path, std::string(bytes.begin(), bytes.end()));
        m_pState->gamePlace = m_Graphics.GetPlaceFileManager()->LoadPlaceFile(path.c_str());
        ASSERT_TRUE(m_pState->gamePlace);
        m_Settings.InsertFloat("item_destroy_time", 0.4f);
        m_Settings.InsertFloat("bonus_flying_time", 1.0f);
        m_Settings.InsertFloat("relic_flying_time", 2.0f);
        m_pClock = new Engine::KeyFramer::CEndlessTimeSpan(nullptr, 0.0);
        m_fNow = 0.0;
    }
    void TearDown() override
    {
        m_pClock.Reset();
        if (m_pState)
            m_pState->gamePlace.Reset();
        EffectsBoard::TearDown();
    }

    // The clock moves to the time.
    void At(double time)
    {
        m_pClock->Update(time, time - m_fNow);
        m_fNow = time;
    }

    ref_ptr<CTimeObject> m_pClock;
    double m_fNow = 0.0;
};

} // namespace BoardTest
