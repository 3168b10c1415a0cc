#pragma once
// The game's player profile: the engine's profile (the player's name) with the player's progress:
// the pack and level indexes into the application's level packs, the lives, the score, the
// completion counter, the 16 super bonus counters, and the 64 hint flags with their times. The
// counters are held masked against memory editing (Engine::CMaskedCounter); every access goes
// through the get and set operations below.
//
// Resets. The progress reset (first, second) sets pack 0, level 0, lives 3, score 0 and every
// super bonus counter 0; with the first flag it also clears the hint flags and times; with the
// second it sets the completion counter to 1, else the completion counter is kept. The
// constructor sets every counter to 0 and then runs the progress reset (true, false), so a new
// profile plays from pack 0, level 0 with completion 0. The game-over reset runs the progress
// reset (false, false) at pack 0; at any other pack it sets lives 3, level 0, score 0 and the
// super bonus counters 0, keeping the pack, the completion counter and the hints.
//
// Stored record (after the name): pack, lives, level, score (12 bytes each, masked), the 16 super
// bonus counters (masked), 64 hint flag bytes, 64 hint times (doubles), the completion counter
// (masked). Hint times are zeroed on load.

#include "engine/core/MaskedCounter.h"
#include "engine/core/StdGamePlayerProfiles.h"

class CPlayerProfile : public Engine::CStdGamePlayerProfile
{
public:
    static constexpr int HINT_COUNT = 64;
    static constexpr int SUPER_BONUS_KINDS = 16;
    // The lives the resets give.
    static constexpr int START_LIVES = 3;
    // What a stored profile may hold: a name of what the name dialog takes (at most this many
    // characters); lives and a score that play can reach and the top bar shows (three and nine
    // digits), neither negative (points only add, and below 0 lives the game is over and the
    // reset gives START_LIVES).
    static constexpr int MAX_NAME_LENGTH = 12;
    static constexpr int MAX_LIVES = 999;
    static constexpr int MAX_SCORE = 999999999;

    CPlayerProfile();

    // The record above; the version is not read. A short read or write throws the archive's
    // Engine::CException; a load that throws leaves the profile as it was.
    void Serialize(Engine::CArchive& archive, uint32_t version) override;

    // Holds the values of a profile just loaded to what play can give them, logging each one
    // outside with the file, the profile's number (from 1), the value read and the value used:
    // the lives and the score into their ranges, the name to the text the game shows for it (a
    // byte that is not UTF-8 stands for the character of its value) and its first
    // MAX_NAME_LENGTH characters.
    void CheckLoadedValues(const char* file, int number);

    void ResetProgress(bool first, bool second);
    void ResetGameOver();

    int GetPackIndex() const { return m_PackIndex.GetInt(); }
    void SetPackIndex(int value) { m_PackIndex.SetInt(value); }
    int GetLevelIndex() const { return m_LevelIndex.GetInt(); }
    void SetLevelIndex(int value) { m_LevelIndex.SetInt(value); }
    int GetLives() const { return m_Lives.GetInt(); }
    void SetLives(int value) { m_Lives.SetInt(value); }
    int GetScore() const { return m_Score.GetInt(); }
    void SetScore(int value) { m_Score.SetInt(value); }
    int GetCompletion() const { return m_Completion.GetInt(); }
    void SetCompletion(int value) { m_Completion.SetInt(value); }
    // Counter k (0 .. 15) of the super bonuses of kind 2043 + k; Engine::CException for another k.
    int GetSuperBonus(int kind) const;
    void SetSuperBonus(int kind, int value);

    // Byte h is set when hint h has been shown and confirmed.
    bool m_HintShown[HINT_COUNT] = {};
    double m_HintTimes[HINT_COUNT] = {};

private:
    Engine::CMaskedCounter m_PackIndex;
    Engine::CMaskedCounter m_LevelIndex;
    Engine::CMaskedCounter m_Lives;
    Engine::CMaskedCounter m_Score;
    Engine::CMaskedCounter m_Completion;
    Engine::CMaskedCounter m_SuperBonuses[SUPER_BONUS_KINDS];
};
