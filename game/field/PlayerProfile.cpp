/*
 * Implements the game profile's range checks, resets and record storage on top of the masked
 * counters. The constructor and both resets go through ResetProgress. Serialize stores fields in a
 * fixed order and loads them into a fresh copy that replaces *this only at the end.
 * CheckLoadedValues repairs a loaded profile's lives, score and name in place and writes a warning
 * for each change.
 */
#include "game/field/PlayerProfile.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace
{
// Guards the fixed array of SUPER_BONUS_KINDS counters: any index outside 0 to 15 throws before
// m_SuperBonuses is touched.
void CheckSuperBonusKind(int kind)
{
    if (kind < 0 || kind >= CPlayerProfile::SUPER_BONUS_KINDS)
        throw Engine::CException("CPlayerProfile : FAILED : Super bonus counter %d out of range (count = %d)", kind,
                                 CPlayerProfile::SUPER_BONUS_KINDS);
}
} // namespace

CPlayerProfile::CPlayerProfile()
{
    ResetProgress(true, false);
}

int CPlayerProfile::GetSuperBonus(int kind) const
{
    CheckSuperBonusKind(kind);
    return m_SuperBonuses[kind].GetInt();
}

void CPlayerProfile::SetSuperBonus(int kind, int value)
{
    CheckSuperBonusKind(kind);
    m_SuperBonuses[kind].SetInt(value);
}

void CPlayerProfile::CheckLoadedValues(const char* file, int number)
{
    Engine::CLog& log = Engine::CLog::GetInstance();
    // A table of the two int counters, each with its upper bound and its member-function getter
    // and setter, lets one loop check both the same way.
    const struct
    {
        const char* m_pName;
        int m_nMaximum;
        int (CPlayerProfile::*m_Get)() const;
        void (CPlayerProfile::*m_Set)(int);
    } counters[] = {{"lives", MAX_LIVES, &CPlayerProfile::GetLives, &CPlayerProfile::SetLives},
                    {"score", MAX_SCORE, &CPlayerProfile::GetScore, &CPlayerProfile::SetScore}};
    for (const auto& counter : counters)
    {
        const int value = (this->*counter.m_Get)();
        // std::clamp to [0, maximum]: lives of -2 become 0, and a score of 1000000000 becomes
        // 999999999. An in-range value passes without a warning.
        const int used = std::clamp(value, 0, counter.m_nMaximum);
        if (used == value)
            continue;
        log.WriteWarning("CPlayerProfile : '%s' : profile %d '%s' : %s %d out of range [0, %d] : %d used", file, number,
                         m_Name.GetString(), counter.m_pName, value, counter.m_nMaximum, used);
        (this->*counter.m_Set)(used);
    }
    // The edit's text is UTF-16 units, written one by one: the name read back and cut is the
    // one the screens show.
    Engine::CWideString shown = Engine::UTF8ToWide(m_Name.GetString());
    // The length is counted in wide units, not bytes, so a 20-letter ASCII name keeps its first 12
    // letters.
    if (shown.GetLength() > MAX_NAME_LENGTH)
        shown = shown.Mid(0, MAX_NAME_LENGTH);
    const Engine::CString used = Engine::WideToUTF8(shown);
    // Comparing the round-tripped text with the stored name catches both a cut and any rewriting
    // by the conversion. Only a name that differs is logged and replaced.
    if (used == m_Name)
        return;
    log.WriteWarning("CPlayerProfile : '%s' : profile %d : name '%s' (%d bytes) is no name of at most %d characters "
                     "of UTF-8 : '%s' used",
                     file, number, m_Name.GetString(), m_Name.GetLength(), MAX_NAME_LENGTH, used.GetString());
    m_Name = used;
}

void CPlayerProfile::ResetProgress(bool first, bool second)
{
    SetPackIndex(0);
    SetLevelIndex(0);
    SetLives(START_LIVES);
    SetScore(0);
    for (Engine::CMaskedCounter& counter : m_SuperBonuses)
        counter.Set(0);
    if (first)
    {
        std::fill(m_HintShown, m_HintShown + HINT_COUNT, false);
        std::fill(m_HintTimes, m_HintTimes + HINT_COUNT, 0.0);
    }
    if (second)
        SetCompletion(1);
}

void CPlayerProfile::ResetGameOver()
{
    // At pack 0 both branches leave the same values, since ResetProgress(false, false) differs
    // from the branch below only by also setting the pack to 0.
    if (GetPackIndex() == 0)
    {
        ResetProgress(false, false);
        return;
    }
    SetLives(START_LIVES);
    SetLevelIndex(0);
    SetScore(0);
    for (Engine::CMaskedCounter& counter : m_SuperBonuses)
        counter.Set(0);
}

void CPlayerProfile::Serialize(Engine::CArchive& archive, uint32_t version)
{
    // The store order here must match the load order below field for field. Pack comes first, then
    // lives, then level, which differs from the order the members are declared in.
    if (archive.IsStoring())
    {
        CStdGamePlayerProfile::Serialize(archive, version);
        m_PackIndex.Store(archive);
        m_Lives.Store(archive);
        m_LevelIndex.Store(archive);
        m_Score.Store(archive);
        for (const Engine::CMaskedCounter& counter : m_SuperBonuses)
            counter.Store(archive);
        for (bool shown : m_HintShown)
            archive.WriteByte(shown ? 1 : 0);
        // The times are written even though a load discards them, so every record holds all 64
        // doubles.
        for (double time : m_HintTimes)
            archive.WriteDouble(time);
        m_Completion.Store(archive);
        return;
    }

    // Read into a copy, taken over once the whole record is in.
    CPlayerProfile loaded;
    // loaded starts from the constructor's reset. A read that throws unwinds before the final
    // assignment, which is what keeps *this untouched. The qualified call reads the base part into
    // the copy without virtual dispatch back into this override.
    loaded.CStdGamePlayerProfile::Serialize(archive, version);
    loaded.m_PackIndex.Load(archive);
    loaded.m_Lives.Load(archive);
    loaded.m_LevelIndex.Load(archive);
    loaded.m_Score.Load(archive);
    for (Engine::CMaskedCounter& counter : loaded.m_SuperBonuses)
        counter.Load(archive);
    // Any nonzero byte reads as shown.
    for (bool& shown : loaded.m_HintShown)
        shown = archive.ReadByte() != 0;
    // Stored hint times never survive a load: the copy's stay 0.
    for (int h = 0; h < HINT_COUNT; ++h)
        archive.ReadDouble();
    // The 64 stored times were read and dropped just above, so the completion counter is read from
    // its own position in the record.
    loaded.m_Completion.Load(archive);
    *this = loaded;
}
