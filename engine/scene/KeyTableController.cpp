/*
 * Implements the key table for the three key kinds. Keys are owned raw pointers kept sorted by
 * time through a stable sort after each insertion, key addition, time change and time mapping,
 * while a loaded table keeps file order. Lookups compare times exactly and scan linearly, so the
 * first match in table order wins. Evaluation goes through the pure RawValue of the concrete
 * controller, and EvaluateWithORT maps times outside the first and last key according to the
 * out-of-range types before calling it. Selection lives in the KEY_SELECTED bit of each key's
 * flags.
 */
#include "engine/scene/KeyTableController.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Engine
{
namespace Scene
{

namespace
{
constexpr uint32_t CHUNK_KEY_TABLE = 0x1020;
constexpr uint32_t KEY_TABLE_VERSION = 1;

// The bounds may come in either order: Between(5, 10, 0) is true, like Between(5, 0, 10).
bool Between(float value, float a, float b)
{
    return (a <= value && value <= b) || (b <= value && value <= a);
}
} // namespace

template <class K>
CStdFloatKeyTableCtrl<K>::CStdFloatKeyTableCtrl()
{
}

template <class K>
CStdFloatKeyTableCtrl<K>::~CStdFloatKeyTableCtrl()
{
    // The table owns its keys, so each one is deleted before its pointer is dropped.
    while (!m_Keys.empty())
    {
        delete m_Keys.front();
        m_Keys.erase(m_Keys.begin());
    }
}

template <class K>
CString CStdFloatKeyTableCtrl<K>::GetName() const
{
    return CString("StdFloatKeyTableCtrl");
}

template <class K>
bool CStdFloatKeyTableCtrl<K>::Serialize(CArchive& archive, uint32_t version)
{
    // The standard controller part comes first; its failure is passed on before the key chunk is
    // touched.
    if (!CStdController::Serialize(archive, version))
        return false;
    if (archive.IsStoring())
    {
        archive.BeginChunk(CHUNK_KEY_TABLE, KEY_TABLE_VERSION);
        archive.WriteDWord(static_cast<uint32_t>(m_Keys.size()));
        for (K* key : m_Keys)
            key->Serialize(archive);
        archive.EndChunk();
        // The trailer follows the closed key chunk, on reading as on writing.
        SerializeTrailer(archive);
        return true;
    }
    CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    if (header.m_nID != CHUNK_KEY_TABLE)
        throw 1;
    uint32_t count = archive.ReadDWord();
    // Each key needs FILE_SIZE bytes and the count takes 4, so 3 linear keys need 52 bytes and a
    // chunk size of 48 is refused. The 64-bit product cannot overflow for any count.
    if (static_cast<uint64_t>(count) * K::FILE_SIZE + 4 > header.m_nSize)
        throw CException("CStdFloatKeyTableCtrl::Serialize(...) : FAILED : %u keys do not fit a chunk of %u bytes",
                         count, header.m_nSize);
    // Keys are read into temporaries first: if a read throws, they are freed and the old table is
    // untouched. Only after all of them are read is the table cleared and refilled, without
    // sorting.
    std::vector<std::unique_ptr<K>> read;
    for (uint32_t i = 0; i < count; ++i)
    {
        read.push_back(std::make_unique<K>());
        read.back()->Serialize(archive);
    }
    DeleteKeys(0);
    for (std::unique_ptr<K>& key : read)
        m_Keys.push_back(key.release());
    SerializeTrailer(archive);
    return true;
}

template <class K>
void CStdFloatKeyTableCtrl<K>::SerializeTrailer(CArchive&)
{
}

template <class K>
int CStdFloatKeyTableCtrl<K>::InsertKey(IKey* key)
{
    // A key of another kind answers -1 and is not stored.
    K* typed = dynamic_cast<K*>(key);
    if (!typed)
        return -1;
    m_Keys.push_back(typed);
    SortKeys();
    // The key is found again by pointer because sorting moves it. As it was appended and the sort
    // is stable, it lands after any keys with the same time.
    for (size_t i = 0; i < m_Keys.size(); ++i)
    {
        if (m_Keys[i] == typed)
            return static_cast<int>(i);
    }
    return -1;
}

template <class K>
void CStdFloatKeyTableCtrl<K>::SortKeys()
{
    // Stable, so keys with equal times keep their relative order.
    std::stable_sort(m_Keys.begin(), m_Keys.end(), [](const K* a, const K* b) { return a->m_fTime < b->m_fTime; });
}

template <class K>
IKey* CStdFloatKeyTableCtrl<K>::AddKey(double time, uint32_t flags)
{
    // No check for an existing key at the time, so duplicates can arise; the new key's value is
    // the key kind's default.
    K* key = new K();
    key->m_fTime = time;
    key->m_nFlags = flags;
    m_Keys.push_back(key);
    SortKeys();
    return key;
}

template <class K>
int CStdFloatKeyTableCtrl<K>::GetKeyCount() const
{
    return static_cast<int>(m_Keys.size());
}

template <class K>
double CStdFloatKeyTableCtrl<K>::GetKeyTime(int index) const
{
    return m_Keys[static_cast<size_t>(index)]->m_fTime;
}

template <class K>
IKey* CStdFloatKeyTableCtrl<K>::GetKey(int index) const
{
    // Out-of-range indices give null here; GetKeyTime, SetKeyValue, SetKeyTime and the other
    // index-taking methods need a valid index.
    if (index < 0 || index >= GetKeyCount())
        return nullptr;
    return m_Keys[static_cast<size_t>(index)];
}

template <class K>
int CStdFloatKeyTableCtrl<K>::FindKey(double time) const
{
    for (size_t i = 0; i < m_Keys.size(); ++i)
    {
        // Exact double comparison; the first match in table order is returned.
        if (m_Keys[i]->m_fTime == time)
            return static_cast<int>(i);
    }
    return -1;
}

template <class K>
bool CStdFloatKeyTableCtrl<K>::GetNearestKeyTime(double time, int direction, double& out) const
{
    out = 0.0;
    if (m_Keys.empty())
        return false;
    // With one key its time is answered for any direction.
    if (m_Keys.size() == 1)
    {
        out = m_Keys.front()->m_fTime;
        return true;
    }
    // Keys at 0, 10 and 20: time 15 gives 10 towards earlier and 20 towards later keys; time -5
    // towards earlier gives the first key's 0, and time 25 towards later gives the last key's 20.
    // Any other direction answers false with 0.
    if (direction == 0)
    {
        for (size_t i = m_Keys.size(); i-- > 0;)
        {
            if (m_Keys[i]->m_fTime <= time)
            {
                out = m_Keys[i]->m_fTime;
                return true;
            }
        }
        out = m_Keys.front()->m_fTime;
        return true;
    }
    if (direction == 1)
    {
        for (const K* key : m_Keys)
        {
            if (key->m_fTime >= time)
            {
                out = key->m_fTime;
                return true;
            }
        }
        out = m_Keys.back()->m_fTime;
        return true;
    }
    return false;
}

template <class K>
void CStdFloatKeyTableCtrl<K>::DeleteKeysAtTime(double time)
{
    // The index advances only when nothing was erased, so runs of equal-time keys are all removed.
    for (size_t i = 0; i < m_Keys.size();)
    {
        if (m_Keys[i]->m_fTime == time)
        {
            delete m_Keys[i];
            m_Keys.erase(m_Keys.begin() + static_cast<long>(i));
        }
        else
        {
            ++i;
        }
    }
}

template <class K>
bool CStdFloatKeyTableCtrl<K>::HasKeyAtTime(double time) const
{
    return FindKey(time) >= 0;
}

template <class K>
void CStdFloatKeyTableCtrl<K>::SetKeyValue(int index, float value)
{
    m_Keys[static_cast<size_t>(index)]->m_fValue = value;
}

template <class K>
void CStdFloatKeyTableCtrl<K>::SetKeyTime(int index, double time)
{
    m_Keys[static_cast<size_t>(index)]->m_fTime = time;
    // After the sort the index may name a different key.
    SortKeys();
}

template <class K>
void CStdFloatKeyTableCtrl<K>::DeleteKeys(uint32_t mode)
{
    // Mode 0 deletes every key, bit 1 deletes the selected keys, and any other mode changes
    // nothing.
    if (mode == 0)
    {
        while (!m_Keys.empty())
        {
            delete m_Keys.front();
            m_Keys.erase(m_Keys.begin());
        }
        return;
    }
    if ((mode & 1) == 0)
        return;
    for (size_t i = 0; i < m_Keys.size();)
    {
        if (m_Keys[i]->m_nFlags & IKey::KEY_SELECTED)
        {
            delete m_Keys[i];
            m_Keys.erase(m_Keys.begin() + static_cast<long>(i));
        }
        else
        {
            ++i;
        }
    }
}

template <class K>
void CStdFloatKeyTableCtrl<K>::DeleteKey(int index)
{
    delete m_Keys[static_cast<size_t>(index)];
    m_Keys.erase(m_Keys.begin() + index);
}

template <class K>
int CStdFloatKeyTableCtrl<K>::HitTest(CKeyHitList& hits, double firstTime, double lastTime, float lowValue,
                                      float highValue, uint32_t flags) const
{
    hits.clear();
    // Without bit 0x20 nothing is tested and 2 is answered. Otherwise 1 is answered even when no
    // key is hit; bit 0x01 tests only selected keys, bit 0x02 only unselected ones, and bit 0x40
    // stops at the first hit.
    if ((flags & 0x20) == 0)
        return 2;
    if (m_Keys.empty())
        return 1;
    for (size_t i = 0; i < m_Keys.size(); ++i)
    {
        const K* key = m_Keys[i];
        bool selected = (key->m_nFlags & IKey::KEY_SELECTED) != 0;
        if ((flags & 0x01) && !selected)
            continue;
        if ((flags & 0x02) && selected)
            continue;
        if (firstTime <= key->m_fTime && key->m_fTime <= lastTime && Between(key->m_fValue, lowValue, highValue))
        {
            hits.push_back(SKeyHit{static_cast<int>(i), 0});
            if (flags & 0x40)
                break;
        }
    }
    return 1;
}

template <class K>
bool CStdFloatKeyTableCtrl<K>::IsKeySelected(int index) const
{
    return (m_Keys[static_cast<size_t>(index)]->m_nFlags & IKey::KEY_SELECTED) != 0;
}

template <class K>
void CStdFloatKeyTableCtrl<K>::SelectKey(int index, bool select)
{
    uint32_t& flags = m_Keys[static_cast<size_t>(index)]->m_nFlags;
    flags = select ? (flags | IKey::KEY_SELECTED) : (flags & ~static_cast<uint32_t>(IKey::KEY_SELECTED));
}

template <class K>
void CStdFloatKeyTableCtrl<K>::SelectKeys(uint32_t mode, const CKeyHitList* hits)
{
    if (mode & 0x02)
    {
        // 0x61 is KEY_SELECTED together with both handle selection bits.
        for (K* key : m_Keys)
            key->m_nFlags &= ~0x61u;
        return;
    }
    if (!hits)
        return;
    for (const SKeyHit& hit : *hits)
    {
        // Hits on parts other than the key itself are skipped, and an index GetKey rejects ends
        // the loop. Mode 0 selects, mode 1 deselects, other modes change nothing.
        if (hit.m_nPart != 0)
            continue;
        IKey* key = GetKey(hit.m_nKey);
        if (!key)
            break;
        if (mode == 0)
            key->m_nFlags |= IKey::KEY_SELECTED;
        else if (mode == 1)
            key->m_nFlags &= ~static_cast<uint32_t>(IKey::KEY_SELECTED);
    }
}

template <class K>
void CStdFloatKeyTableCtrl<K>::OffsetKeyValues(const Reflection::CValue& delta, bool selectedOnly)
{
    float offset = delta.GetValue<float>();
    for (K* key : m_Keys)
    {
        if (!selectedOnly || (key->m_nFlags & IKey::KEY_SELECTED))
            key->m_fValue += offset;
    }
}

template <class K>
void CStdFloatKeyTableCtrl<K>::MapKeyTimes(ITimeMapper& mapper, uint32_t flags)
{
    if (m_Keys.empty())
        return;
    // Bit 0x02 maps every key; otherwise bit 0x01 maps the selected keys. Bit 0x04 shifts each
    // unselected key by the change of the last selected key met, and bit 0x08 walks from the end.
    // Keys 0 (selected), 10 and 20 with a mapper adding 5 and flags 0x05 become 5, 15 and 25;
    // unselected keys met before any selected one keep their time.
    if (flags & 0x02)
    {
        for (K* key : m_Keys)
            key->m_fTime = mapper.MapTime(key->m_fTime);
        SortKeys();
        return;
    }
    if ((flags & 0x01) == 0)
        return;
    bool backwards = (flags & 0x08) != 0;
    double delta = 0.0;
    bool mapped = false;
    int count = GetKeyCount();
    for (int n = 0; n < count; ++n)
    {
        K* key = m_Keys[static_cast<size_t>(backwards ? count - 1 - n : n)];
        if (key->m_nFlags & IKey::KEY_SELECTED)
        {
            double old = key->m_fTime;
            key->m_fTime = mapper.MapTime(old);
            delta = key->m_fTime - old;
            mapped = true;
        }
        else if (flags & 0x04)
        {
            key->m_fTime += delta;
        }
    }
    if (mapped)
        SortKeys();
}

template <class K>
STimeRange CStdFloatKeyTableCtrl<K>::GetTimeRange(int) const
{
    // Both ends are EMPTY_TIME without keys, which EvaluateWithORT treats as no range.
    if (m_Keys.empty())
        return STimeRange{EMPTY_TIME, EMPTY_TIME};
    return STimeRange{m_Keys.front()->m_fTime, m_Keys.back()->m_fTime};
}

template <class K>
void CStdFloatKeyTableCtrl<K>::GetRawValue(double time, Reflection::CValue& value)
{
    value = Reflection::CValue(RawValue(time));
}

template <class K>
void CStdFloatKeyTableCtrl<K>::GetValueWithORT(double time, Reflection::CValue& value)
{
    value = Reflection::CValue(EvaluateWithORT(time));
}

template <class K>
float CStdFloatKeyTableCtrl<K>::EvaluateWithORT(double time) const
{
    STimeRange range = GetTimeRange(0);
    double start = range.m_fStart;
    double end = range.m_fEnd;
    // A table without keys, or whose edge keys share one time, has no length to repeat over and
    // uses the raw value.
    if ((start == EMPTY_TIME && end == EMPTY_TIME) || start == end)
        return RawValue(time);
    int ort = GetORT(time <= start ? ORT_BEFORE : ORT_AFTER);
    if (time <= start)
    {
        if (ort == ORT_HOLD)
            return RawValue(start);
        // Offset keeps the slope of 1 from the edge: start 0 with value 5 at time -3 gives 5 - 0 -
        // 3 = 2.
        if (ort == ORT_OFFSET)
            return static_cast<float>(RawValue(start) - start + time);
        if (ort == ORT_LINEAR)
            return static_cast<float>(RawValue(start) + GetStartSlope() * (time - start));
    }
    else if (time >= end)
    {
        if (ort == ORT_HOLD)
            return RawValue(end);
        if (ort == ORT_OFFSET)
            return static_cast<float>(RawValue(end) - end + time);
        if (ort == ORT_LINEAR)
            return static_cast<float>(RawValue(end) + GetEndSlope() * (time - end));
    }
    // Reached inside the range and for the repeating types outside it; hold inside the range is
    // just the raw value.
    if (ort == ORT_HOLD)
        return RawValue(time);
    double length = end - start;
    double offset = time - start;
    double cycles;
    double mapped;
    if (ort == ORT_PING_PONG)
    {
        // Start 0, end 10, time 15: cycles 0, rest 15, mapped 20 - 15 = 5; time 25: cycles 1, rest
        // 5, mapped 5.
        cycles = std::floor(offset / (2.0 * length));
        double rest = offset - cycles * 2.0 * length;
        mapped = rest < length ? start + rest : start + 2.0 * length - rest;
    }
    else
    {
        // Start 0, end 10, time 25 gives cycles 2 and mapped 5; time -3 gives cycles -1 and mapped
        // 7.
        cycles = std::floor(offset / length);
        mapped = start + (offset - cycles * length);
    }
    double value = RawValue(mapped);
    if (ort == ORT_RELATIVE_REPEAT)
        value += cycles * (static_cast<double>(RawValue(end)) - RawValue(start));
    return static_cast<float>(value);
}

template <class K>
float CStdFloatKeyTableCtrl<K>::ValueToFloat(const Reflection::CValue& value) const
{
    return value.GetValue<float>();
}

template <class K>
void CStdFloatKeyTableCtrl<K>::SetValueAtTime(double time, const Reflection::CValue& value, int)
{
    float number = ValueToFloat(value);
    // A key at exactly this time is changed in place; otherwise AddKey adds one in sorted position
    // before the value is set and dependents are told.
    int index = FindKey(time);
    K* key = index < 0 ? static_cast<K*>(AddKey(time, 0)) : m_Keys[static_cast<size_t>(index)];
    key->m_fValue = number;
    NotifyDependents(REFMSG_CHANGE, true);
}

template <class K>
float CStdFloatKeyTableCtrl<K>::StepValue(double time) const
{
    // Keys 0 (value 1) and 10 (value 2): time 5 gives 1 and time -5 gives the first key's 1.
    double found = 0.0;
    GetNearestKeyTime(time, 0, found);
    int index = FindKey(found);
    return index < 0 ? 0.0f : m_Keys[static_cast<size_t>(index)]->m_fValue;
}

// Explicit instantiations for the three key kinds, matching the extern declarations.
template class CStdFloatKeyTableCtrl<ILinFloatKey>;
template class CStdFloatKeyTableCtrl<IBoolFloatKey>;
template class CStdFloatKeyTableCtrl<IBezFloatKey>;

} // namespace Scene
} // namespace Engine
