#pragma once
// A board whose record has a field effect file: one emitter for every effect name the field
// starts, told apart by its time offset (its place in the list plus one), so the tests read which
// effects were started where.

#include "BoardFixture.h"

#include "engine/particles/ZeltFileManager.h"
#include "engine/particles/ZeltParticleEmitter.h"
#include "engine/particles/ZeltParticleSystem.h"
#include "tests/engine/particles/ParticleTestSupport.h"
#include "tools/ZeltWriter.h"

#include <cmath>
#include <sstream>

namespace BoardTest
{

inline const std::vector<std::string>& FieldEffectNames()
{
    static const std::vector<std::string> names = {
        "web_off", "travka_off", "fire_off", "earth",    "stone",   "lattice",  "dynamite",
        "bonus_fly", "win_life", "relic_fly", "fire",    "spark",   "relic2_fly", "byr",
        "torch", "bonus2_fly", "match_stick", "match", "dirty"};
    return names;
}

class EffectsBoard : public BoardFixture
{
public:
    // The sprites of the figures library.
    virtual std::vector<SSpriteSpec> Sprites() const { return FigureSprites(); }

    void SetUp() override
    {
        Open(Sprites());
        ZeltWrite::SFile file = ParticleTest::SparkEffect();
        const ZeltWrite::SEmitter spark = file.m_Emitters[0];
        file.m_Emitters.clear();
        for (size_t i = 0; i < FieldEffectNames().size(); ++i)
        {
            ZeltWrite::SEmitter emitter = spark;
            emitter.m_Name = FieldEffectNames()[i];
            emitter.m_fTimeOffset = static_cast<float>(i + 1);
            file.m_Emitters.push_back(emitter);
        }
        m_Folder.Write("zelt/field.ezelt", ZeltWrite::Write(file));
        m_pParticles = std::make_unique<Engine::Particles::CZeltParticleSystem>(&m_Graphics);
        m_pParticles->Init();
        m_pEffectsManager = new Engine::Particles::CZeltFileLocalManager(m_pParticles.get());
        m_pState->fieldEffects = m_pEffectsManager->LoadFile("zelt/field.ezelt", false);
        ASSERT_TRUE(m_pState->fieldEffects);
        m_nEffectsTaken = 0;
    }
    void TearDown() override
    {
        m_pState.reset();
        m_pEffectsManager.Reset();
        m_pParticles.reset();
        BoardFixture::TearDown();
    }

    // The name of an emitter of the field's effect file.
    static std::string EffectName(const Engine::Particles::CZeltParticleEmitter& emitter)
    {
        const int index = static_cast<int>(std::lround(emitter.GetEmitter()->GetTimeOffset())) - 1;
        return index >= 0 && index < int(FieldEffectNames().size()) ? FieldEffectNames()[size_t(index)] : "?";
    }

    // The effects started since the last call: "name at x,y from t" (position and start time).
    std::vector<std::string> TakeEffects()
    {
        std::vector<std::string> started;
        const auto& emitters = m_pState->fieldEffects->GetEmitters();
        for (; m_nEffectsTaken < emitters.size(); ++m_nEffectsTaken)
        {
            const Engine::Particles::CZeltParticleEmitter& emitter = *emitters[m_nEffectsTaken];
            std::ostringstream text;
            text << EffectName(emitter) << " at " << emitter.GetPosition()[0] << "," << emitter.GetPosition()[1]
                 << " from " << emitter.GetStartTime();
            started.push_back(text.str());
        }
        return started;
    }

    std::unique_ptr<Engine::Particles::CZeltParticleSystem> m_pParticles;
    ref_ptr<Engine::Particles::CZeltFileLocalManager> m_pEffectsManager;
    size_t m_nEffectsTaken = 0;
};

} // namespace BoardTest
