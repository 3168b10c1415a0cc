/*
 * Loads, saves and times a scene. A scene holds sub-scenes, and each sub-scene holds animatables,
 * all as linked container items. SetTime maps the scene time through the playback block and passes
 * the mapped time to the items of enabled sub-scenes. Change messages re-evaluate items at the
 * last mapped time. The evaluation guard makes sure that evaluation already in progress is never
 * re-entered. Reading depends on the file version: below 259, one sub-scene is read straight from
 * the stream; at 259, sub-scenes are read inline; above 259, they come through the class
 * directory.
 */
#include "engine/scene/Scene.h"

#include "engine/core/AbstractFile.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/scene/ClassDir.h"
#include "engine/scene/Controller.h"

#include <cmath>

namespace Engine
{
namespace Scene
{

namespace
{

constexpr uint32_t CHUNK_SCENE = 0x4E454353;    // "SCEN"
constexpr uint32_t CHUNK_SUB_SCENE = 0x43534253; // "SBSC"
constexpr uint32_t CHUNK_PLAYBACK = 0x5CE0;
constexpr uint32_t CHUNK_ANIMATABLE = 0xCCDD;
constexpr uint32_t CHUNK_OLD_BINDINGS = 0x12D2;
constexpr uint32_t CHUNK_INLINE_ITEM = 0xA1B3;
constexpr uint32_t SCENE_VERSION = 262;
constexpr uint32_t SUB_SCENE_VERSION = 263;
constexpr uint32_t PLAYBACK_VERSION = 257;
// Scene chunks below this version are rejected.
constexpr uint32_t OLDEST_SCENE_VERSION = 257;
constexpr char SUB_SCENE_CLASS_NAME[] = "Engine::Scene::CSubScene";
constexpr char CONTROLLER_CLASS_NAME[] = "Engine::Scene::CController";
constexpr char FIRST_SUB_SCENE_NAME[] = "SubScene1";

// Sets the evaluation flag for a scope unless it is set already; `IsActive` tells which.
class CEvaluationGuard
{
public:
    // Only the guard that set the flag clears it again, so nested guards leave it set.
    CEvaluationGuard() : m_bActive(!CAnimatable::IsEvaluating())
    {
        if (m_bActive)
            CAnimatable::SetEvaluating(true);
    }
    ~CEvaluationGuard()
    {
        if (m_bActive)
            CAnimatable::SetEvaluating(false);
    }
    CEvaluationGuard(const CEvaluationGuard&) = delete;
    CEvaluationGuard& operator=(const CEvaluationGuard&) = delete;
    bool IsActive() const { return m_bActive; }

private:
    bool m_bActive;
};

// Only the id is checked; the version and size are ignored. A mismatch throws the int 1.
void ReadChunkOf(CArchive& archive, uint32_t id)
{
    CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    if (header.m_nID != id)
        throw 1;
}

} // namespace

// -------------------------------------------------------------------------------------------------
// Playback block

double CPlaybackTime::Map(double time) const
{
    // Example: forward mode with range 0..10 and time 25 gives length 10, cycles 2 (even) and a
    // time of 5, so the result is 5. In ping-pong mode, time 15 gives one odd cycle, so the result
    // is the end 10 minus 5. An endless block skips the wrapping.
    bool odd = false;
    if (!m_bEndless)
    {
        double length = std::fabs(m_fRangeEnd - m_fRangeStart);
        // A zero length gives an infinite or NaN cycle count, which isfinite rejects.
        double cycles = std::trunc(time / length);
        // A range without length gives no finite cycle count: the time stays as it is.
        if (std::isfinite(cycles))
        {
            // fmod keeps the sign, so time −15 gives cycles −1, and −1 still counts as odd.
            odd = std::fmod(cycles, 2.0) != 0.0;
            time -= length * cycles;
        }
    }
    switch (m_nMode)
    {
    case MODE_FORWARD:
        return m_fRangeStart + time;
    case MODE_REVERSE:
        // On an endless block this counts down from ENDLESS_TIME.
        return GetTimeRangeEnd() - time;
    case MODE_PING_PONG:
        return odd ? GetTimeRangeEnd() - time : m_fRangeStart + time;
    default:
        // Unknown modes return the wrapped time without adding the range start.
        return time;
    }
}

double CPlaybackTime::GetTimeRangeEnd() const
{
    return m_bEndless ? ENDLESS_TIME : m_fRangeEnd;
}

void CPlaybackTime::Serialize(CArchive& archive)
{
    if (archive.IsStoring())
    {
        archive.BeginChunk(CHUNK_PLAYBACK, PLAYBACK_VERSION);
        archive.WriteDouble(m_fRangeStart);
        archive.WriteDouble(m_fRangeEnd);
        archive.WriteFloat(m_fRate);
        archive.WriteDWord(m_nMode);
        archive.WriteBool(m_bEndless);
        archive.EndChunk();
        return;
    }
    CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    // The check compares the chunk's stated size with the bytes that remain between the position
    // and the end of the file.
    if (header.m_nID != CHUNK_PLAYBACK)
    {
        // A chunk longer than the rest of the stream is a short read.
        CAbstractFile& file = archive.GetFile();
        int left = file.GetSize() - file.Tell();
        if (left < 0 || header.m_nSize > static_cast<uint32_t>(left))
            throw CException("Archive serialization error: Cannot read %d bytes, %d readed",
                             static_cast<int>(header.m_nSize), left);
        // A chunk with another id is skipped whole. The playback fields are then read from the
        // bytes that follow it.
        file.Skip(static_cast<int>(header.m_nSize));
    }
    // The fields are read in the order they were written.
    m_fRangeStart = archive.ReadDouble();
    m_fRangeEnd = archive.ReadDouble();
    m_fRate = archive.ReadFloat();
    m_nMode = archive.ReadDWord();
    m_bEndless = archive.ReadBool();
}

// -------------------------------------------------------------------------------------------------
// Containers

template <class T>
ref_ptr<CAnimatable> CAnimatableContainer<T>::GetSubAnim(int index) const
{
    if (index < 0 || index >= GetSubAnimCount())
        return ref_ptr<CAnimatable>();
    // A new strong reference is returned; out-of-range indices return an empty one.
    return ref_ptr<CAnimatable>(m_Items[static_cast<size_t>(index)].Get());
}

template <class T>
CString CAnimatableContainer<T>::GetSubAnimName(int index) const
{
    ref_ptr<CAnimatable> item = GetSubAnim(index);
    return item ? item->GetName() : CString();
}

template <class T>
int CAnimatableContainer<T>::FindItem(const CAnimatable* item) const
{
    for (size_t i = 0; i < m_Items.size(); ++i)
    {
        if (m_Items[i].Get() == item && IsLive(item))
            return static_cast<int>(i);
    }
    return -1;
}

template <class T>
void CAnimatableContainer<T>::ClearItems()
{
    // CSubScene::DeleteSubAnim and CScene::DeleteSubAnim both erase the entry at a valid index, so
    // each pass shortens the list.
    while (!m_Items.empty())
        DeleteSubAnim(0);
}

template <class T>
bool CAnimatableContainer<T>::AddItem(T* item)
{
    // A null item or an item already held and live is refused.
    if (!item || FindItem(item) >= 0)
        return false;
    // Linking at index 0 puts this container at the front of the item's dependents. This is why
    // GetScene reads dependent 0.
    AddReference(item, 0);
    m_Items.push_back(ref_ptr<T>(item));
    // With propagate, the message also reaches this container and then its own dependents.
    item->NotifyDependents(REFMSG_ADDED, true);
    return true;
}

// Both container types are built here, so their member definitions exist for both.
template class CAnimatableContainer<CAnimatable>;
template class CAnimatableContainer<CSubScene>;

// -------------------------------------------------------------------------------------------------
// Sub-scenes

CSubScene::CSubScene() : CAnimatableContainer<CAnimatable>(FIRST_SUB_SCENE_NAME) {}

CSubScene::~CSubScene()
{
    ClearItems();
}

void CSubScene::DeleteSubAnim(int index)
{
    if (index < 0 || index >= GetSubAnimCount())
        return;
    // The hold keeps the item alive after it is erased, until its links are cut.
    ref_ptr<CAnimatable> item = m_Items[static_cast<size_t>(index)];
    m_Items.erase(m_Items.begin() + index);
    NotifyDependents(REFMSG_DELETED, true);
    if (IsLive(item.Get()))
        item->DeleteAllReferences();
}

CScene* CSubScene::GetScene() const
{
    if (GetDependentCount() == 0)
        return nullptr;
    return dynamic_cast<CScene*>(GetDependent(0).Get());
}

void CSubScene::DeleteAllReferences()
{
    CAnimatable::DeleteAllReferences();
    ClearItems();
}

int CSubScene::NotifyRefChanged(CReferenceTarget* from, int message)
{
    CAnimatable::NotifyRefChanged(from, message);
    if (message == REFMSG_CHANGE)
    {
        if (CScene* scene = GetScene())
            ReevaluateChanged(dynamic_cast<CAnimatable*>(from), scene->m_PlaybackTime.m_fMappedTime);
    }
    return REF_CONTINUE;
}

void CSubScene::ReevaluateChanged(CAnimatable* item, double time)
{
    CEvaluationGuard evaluation;
    // While another evaluation runs, nothing is done. This keeps SetTime calls made inside
    // evaluation from re-evaluating again.
    if (!evaluation.IsActive())
        return;
    // A null or dead item, or a sender that is not an animatable, re-evaluates every item of the
    // sub-scene.
    if (IsLive(item))
    {
        ref_ptr<CAnimatable> hold(item);
        item->SetTime(time);
        return;
    }
    for (int i = 0; i < GetSubAnimCount(); ++i)
    {
        ref_ptr<CAnimatable> each = GetSubAnim(i);
        if (IsLive(each.Get()))
            each->SetTime(time);
    }
}

bool CSubScene::Serialize(CArchive& archive, uint32_t version)
{
    if (archive.IsStoring())
    {
        if (!CAnimatable::Serialize(archive, version))
            return false;
        archive.BeginChunk(CHUNK_SUB_SCENE, SUB_SCENE_VERSION);
        // Write order: the records, the name, the item count, the stored value, the enabled word,
        // then each item.
        archive.WriteDWord(static_cast<uint32_t>(m_Records.size()));
        for (const SRecord& record : m_Records)
        {
            archive.WriteString(record.m_Name);
            archive.WriteDouble(record.m_fFirst);
            archive.WriteDouble(record.m_fSecond);
        }
        archive.WriteString(m_Name);
        archive.WriteDWord(static_cast<uint32_t>(GetSubAnimCount()));
        archive.WriteDouble(m_fStoredValue);
        archive.WriteDWord(m_bEnabled ? 1u : 0u);
        for (int i = 0; i < GetSubAnimCount(); ++i)
            m_Items[static_cast<size_t>(i)]->Serialize(archive, version);
        archive.EndChunk();
        return true;
    }

    ClearItems();
    // `version` is the outer scene version; `body` is the version of the sub-scene chunk. For
    // scene versions below 259 there is no chunk header, so `body` stays 257.
    if (version >= 260 && !CAnimatable::Serialize(archive, version))
        return false;
    uint32_t body = 257;
    if (version >= 259)
    {
        CArchive::CChunkHeader header;
        archive.ReadChunkHeader(header);
        if (header.m_nID != CHUNK_SUB_SCENE)
            throw CException("SubScene serialization error");
        body = header.m_nVersion;
    }
    // Example: scene version 259 with a body of 263 reads the animatable data inside the chunk and
    // then the records. From scene version 260 on, the animatable data sits before the chunk.
    if (body >= 261 && version == 259)
        CAnimatable::Serialize(archive, version);
    if (body >= 263)
    {
        m_Records.clear();
        uint32_t records = archive.ReadDWord();
        for (uint32_t i = 0; i < records; ++i)
        {
            SRecord record;
            archive.ReadString(record.m_Name);
            record.m_fFirst = archive.ReadDouble();
            record.m_fSecond = archive.ReadDouble();
            m_Records.push_back(record);
        }
    }
    if (version >= 259)
        archive.ReadString(m_Name);
    uint32_t count = archive.ReadDWord();
    if (body >= 259)
        m_fStoredValue = archive.ReadDouble();
    if (body >= 260)
        m_bEnabled = (archive.ReadDWord() & 1) != 0;
    CClassDir& directory = CClassDir::GetInstance();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (body >= 262)
        {
            ref_ptr<CAnimatable> item = directory.ReadAnimatableReference(archive, version, nullptr);
            // Reads that give no live item are skipped rather than treated as errors.
            if (IsLive(item.Get()))
                AddAnimatable(item.Get());
        }
        else
        {
            ReadInlineItem(archive, version);
        }
    }
    return true;
}

void CSubScene::ReadInlineItem(CArchive& archive, uint32_t version)
{
    CClassDir::CNestingLevel level;
    CClassDir& directory = CClassDir::GetInstance();
    CString unused;
    // The values up to the class name are read only to move past them. The two chunk ids are
    // checked on the way.
    archive.ReadString(unused);
    archive.ReadDWord();
    ReadChunkOf(archive, CHUNK_ANIMATABLE);
    archive.ReadDWord();
    ReadChunkOf(archive, CHUNK_OLD_BINDINGS);
    archive.ReadByte();
    CString className;
    archive.ReadString(className);
    Reflection::CTypeInfo* type = CClassDir::FindClass(className.GetString());
    if (!type)
        throw CException("CSubScene::Serialize(...) : FAILED : Unknown class '%s'", className.GetString());
    ref_ptr<CAnimatable> item = CClassDir::CreateObject(type, nullptr);
    if (!IsLive(item.Get()))
        throw CException("CSubScene::Serialize(...) : FAILED : Unable to create '%s'", className.GetString());
    uint32_t pairs = archive.ReadDWord();
    for (uint32_t i = 0; i < pairs; ++i)
    {
        CString name;
        archive.ReadString(name);
        ref_ptr<CController> controller =
            directory.ReadReferenceAs<CController>(archive, version, nullptr, CONTROLLER_CLASS_NAME);
        // A controller is attached only if it is live and the item has a sub-anim of that name.
        // Otherwise it is handed to DropObject.
        int index = item->FindSubAnimByName(name.GetString());
        if (IsLive(controller.Get()) && index >= 0)
            item->AttachController(index, controller.Get());
        else
            CClassDir::DropObject(controller.Get());
    }
    ReadChunkOf(archive, CHUNK_INLINE_ITEM);
    // The item's own data comes after its controllers, inside the inline item chunk.
    item->Serialize(archive, version);
    AddAnimatable(item.Get());
}

// -------------------------------------------------------------------------------------------------
// Scenes

CScene::CScene() : CAnimatableContainer<CSubScene>("Default Scene") {}

CScene::~CScene()
{
    ClearItems();
}

int CScene::NotifyRefChanged(CReferenceTarget* from, int message)
{
    CAnimatable::NotifyRefChanged(from, message);
    if (message == REFMSG_CHANGE)
    {
        if (CSubScene* subScene = dynamic_cast<CSubScene*>(from))
            subScene->ReevaluateChanged(nullptr, m_PlaybackTime.m_fMappedTime);
    }
    return REF_CONTINUE;
}

void CScene::SetTime(double time)
{
    m_PlaybackTime.m_fTime = time;
    // The rate is applied before mapping: time 4 with rate 2.5 maps 10. Items of disabled
    // sub-scenes keep their old time.
    m_PlaybackTime.m_fMappedTime = m_PlaybackTime.Map(time * static_cast<double>(m_PlaybackTime.m_fRate));
    for (int i = 0; i < GetSubAnimCount(); ++i)
    {
        ref_ptr<CSubScene> subScene = m_Items[static_cast<size_t>(i)];
        if (!IsLive(subScene.Get()) || !subScene->IsEnabled())
            continue;
        for (int j = 0; j < subScene->GetSubAnimCount(); ++j)
        {
            ref_ptr<CAnimatable> item = subScene->GetSubAnim(j);
            if (IsLive(item.Get()))
                item->SetTime(m_PlaybackTime.m_fMappedTime);
        }
    }
}

void CScene::SetSubScenesTime(double time)
{
    for (int i = 0; i < GetSubAnimCount(); ++i)
    {
        ref_ptr<CSubScene> subScene = m_Items[static_cast<size_t>(i)];
        if (!IsLive(subScene.Get()))
            continue;
        // Each sub-scene gets its own guard. If evaluation is already running, every sub-scene is
        // skipped.
        CEvaluationGuard evaluation;
        if (!evaluation.IsActive())
            continue;
        // The owner (the sub-scene's dependent 0) stores the mapped time, but the items receive
        // the unmapped time.
        if (CScene* owner = subScene->GetScene())
        {
            owner->m_PlaybackTime.m_fTime = time;
            owner->m_PlaybackTime.m_fMappedTime =
                owner->m_PlaybackTime.Map(time * static_cast<double>(owner->m_PlaybackTime.m_fRate));
        }
        for (int j = 0; j < subScene->GetSubAnimCount(); ++j)
        {
            ref_ptr<CAnimatable> item = subScene->GetSubAnim(j);
            if (IsLive(item.Get()))
                item->SetTime(time);
        }
    }
}

void CScene::DeleteSubAnim(int index)
{
    if (index < 0 || index >= GetSubAnimCount())
        return;
    ref_ptr<CSubScene> item = m_Items[static_cast<size_t>(index)];
    // Unlike CSubScene::DeleteSubAnim, the links are cut before the entry is erased.
    if (IsLive(item.Get()))
        item->DeleteAllReferences();
    m_Items.erase(m_Items.begin() + index);
    NotifyDependents(REFMSG_DELETED, true);
}

bool CScene::SerializeScene(CArchive& archive)
{
    CClassDir::CArchiveScope scope;
    if (archive.IsStoring())
    {
        archive.BeginChunk(CHUNK_SCENE, SCENE_VERSION);
        archive.WriteString(m_Name);
        m_PlaybackTime.Serialize(archive);
        // The serial counter is stored so that loading can raise the in-memory counter to it.
        archive.WriteDWord(GetSerialCounter());
        archive.WriteDWord(static_cast<uint32_t>(GetSubAnimCount()));
        for (int i = 0; i < GetSubAnimCount(); ++i)
            m_Items[static_cast<size_t>(i)]->Serialize(archive, SCENE_VERSION);
        archive.EndChunk();
        return true;
    }
    CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    // A wrong id or a version below 257 throws before anything is changed.
    if (header.m_nID != CHUNK_SCENE || header.m_nVersion < OLDEST_SCENE_VERSION)
        throw CException("Scene.h serialization error: File ID Wrong or Old File Version");
    uint32_t version = header.m_nVersion;
    archive.ReadString(m_Name);
    m_PlaybackTime.Serialize(archive);
    if (version >= 258)
    {
        uint32_t counter = archive.ReadDWord();
        // The counter is only ever raised.
        if (counter > GetSerialCounter())
            SetSerialCounter(counter);
    }
    ClearItems();
    if (version < 259)
    {
        // Old files hold a single sub-scene's data directly. It is added to the scene before its
        // contents are read.
        ref_ptr<CSubScene> subScene(new CSubScene());
        subScene->SetName(FIRST_SUB_SCENE_NAME);
        AddSubScene(subScene.Get());
        subScene->Serialize(archive, version);
        return true;
    }
    CClassDir& directory = CClassDir::GetInstance();
    uint32_t count = archive.ReadDWord();
    for (uint32_t i = 0; i < count; ++i)
    {
        ref_ptr<CSubScene> subScene;
        // Version 259 reads sub-scenes inline. Later versions read them as class-directory
        // references, and empty results are skipped.
        if (version == 259)
        {
            subScene = new CSubScene();
            subScene->Serialize(archive, version);
        }
        else
        {
            subScene = directory.ReadReferenceAs<CSubScene>(archive, version, nullptr, SUB_SCENE_CLASS_NAME);
        }
        if (subScene)
            AddSubScene(subScene.Get());
    }
    return true;
}

} // namespace Scene
} // namespace Engine
