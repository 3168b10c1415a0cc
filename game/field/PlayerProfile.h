#pragma once
// The game's player profile: the engine's profile (the player's name) with the player's progress.

#include "engine/core/StdGamePlayerProfiles.h"

class CPlayerProfile : public Engine::CStdGamePlayerProfile
{
public:
    static constexpr int HINT_COUNT = 64;
    static constexpr int SUPER_BONUS_KINDS = 16;

    // First progress counter: the pack index; second: the level index.
    int m_nPackIndex = 0;
    int m_nLevelIndex = 0;
    int m_nLives = 0;
    int m_SuperBonuses[SUPER_BONUS_KINDS] = {};
    bool m_HintShown[HINT_COUNT] = {};
    double m_HintTimes[HINT_COUNT] = {};
};
