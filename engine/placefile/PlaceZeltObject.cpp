/*
 * Loads the particle files of a place document's Zelt library, reports their emitter definitions,
 * starts running emitters from them, and steps and draws Zelt objects each frame.
 * CZeltLibrary::CreateFile loads an effect file through the place file's local manager and wraps
 * it in a CZeltFile. CZeltEmitter::Spawn makes running emitters from that file's definition of the
 * emitter's name. The emitter-creation delegate can move each new emitter, and every new particle
 * is passed to the particle-creation delegate through OnParticle. CPlaceZeltObject::Step advances
 * the emitter time, spawns and retires running emitters, and moves their particles; Draw then
 * renders what Step left.
 */
#include "engine/placefile/PlaceZeltObject.h"

#include "engine/graphics/Graphics.h"
#include "engine/particles/ZeltFileManager.h"
#include "engine/placefile/PlaceFile.h"
#include "placesdk/PlaceDoc.h"

#include <algorithm>
#include <cmath>

namespace Engine
{
namespace Graphics
{
namespace PlaceFile
{

// -------------------------------------------------------------------------------------------------
// Files and the library

CString CZeltFile::GetEmitterName(int index) const
{
    // Each missing link (no loaded file, no Zelt file, no emitter at the index, no name) falls
    // through to an empty string.
    const ZeltParticles::IZeltFile* file = m_pLoaded ? m_pLoaded->GetZeltFile() : nullptr;
    const ZeltParticles::IZeltParticleEmitter* emitter = file ? file->GetEmitter(index) : nullptr;
    const char* name = emitter ? emitter->GetName() : nullptr;
    return CString(name ? name : "");
}

int CZeltFile::GetEmitterCount() const
{
    const ZeltParticles::IZeltFile* file = m_pLoaded ? m_pLoaded->GetZeltFile() : nullptr;
    return file ? file->GetEmitterCount() : 0;
}

CZeltLibrary::~CZeltLibrary()
{
    DestroyFiles();
}

PlaceSDK::CZeltFile* CZeltLibrary::CreateFile(const CString& name)
{
    // Without a local manager `loaded` stays null, but the file is still made, so it reports no
    // emitters and Spawn refuses every name.
    ref_ptr<Particles::CZeltFile> loaded;
    // A refusal of the effect file is logged, naming it, by the file manager.
    if (ref_ptr<Particles::CZeltFileLocalManager> local = m_pFile->GetZeltFileLocalManager())
        loaded = local->LoadFile(name.GetString(), false);
    return new CZeltFile(this, name, loaded.Get());
}

// -------------------------------------------------------------------------------------------------
// Emitters

int CZeltEmitter::GetLiveCount() const
{
    // Entries without a particle emitter add nothing.
    int count = 0;
    for (const auto& item : m_Running)
        count += item->m_pEmitter ? item->m_pEmitter->GetParticleCount() : 0;
    return count;
}

Particles::CZeltFile* CZeltEmitter::GetLoadedFile() const
{
    const auto* file = static_cast<const CZeltFile*>(GetFile());
    return file ? file->GetLoaded() : nullptr;
}

CZeltEmitter::CZeltEmitterListItem* CZeltEmitter::Spawn(float start)
{
    Particles::CZeltFile* loaded = GetLoadedFile();
    ZeltParticles::IZeltFile* file = loaded ? loaded->GetZeltFile() : nullptr;
    // The name is checked before anything is allocated, so a refusal leaves m_Running unchanged.
    if (!file || !file->FindEmitter(GetName().GetString()))
        return nullptr;
    auto item = std::make_unique<CZeltEmitterListItem>();
    item->m_pOwner = this;
    item->m_fStartTime = start;
    item->m_pEmitter.reset(file->CreateEmitter(GetName().GetString()));
    // The delegate runs on the item's zero offset before the item is stored, so whatever it adds
    // becomes the offset that Step and Draw use for this emitter.
    if (m_pEmitterDelegate)
        m_pEmitterDelegate->OnEmitterCreated(item->m_Offset);
    // The context is this emitter, and OnParticle reads the particle delegate anew for each
    // particle, so a later SetDelegates also reaches emitters already running.
    item->m_pEmitter->SetCreationCallback(&CZeltEmitter::OnParticle, this);
    m_Running.push_back(std::move(item));
    // The item is held by unique_ptr, so this pointer survives growth of the vector; it stays
    // valid until Step erases the item.
    return m_Running.back().get();
}

void CZeltEmitter::OnParticle(ZeltParticles::ParticleCreationRecord* record, void* context)
{
    auto* emitter = static_cast<CZeltEmitter*>(context);
    if (record && emitter->m_pParticleDelegate)
        emitter->m_pParticleDelegate->OnParticleCreated(*record);
}

// -------------------------------------------------------------------------------------------------
// Zelt objects

void CPlaceZeltObject::CPlaceEmitterCreationDelegate::OnEmitterCreated(float (&offset)[3])
{
    const PlaceSDK::CPlaceZeltObject& object = *m_pOwner->GetZeltObject();
    // Filling applies here only in multiple mode, and OnParticleCreated only in single mode, so
    // each fill adds one mask offset per emitter or per particle, never both.
    if (!object.m_bFillMask || !object.m_bMultipleEmitters)
        return;
    const Geometry::CVector3 add = m_pOwner->FreshMaskOffset();
    offset[0] += add.x;
    offset[1] += add.y;
    offset[2] += add.z;
}

void CPlaceZeltObject::CPlaceParticleCreationDelegate::OnParticleCreated(ZeltParticles::ParticleCreationRecord& record)
{
    const PlaceSDK::CPlaceZeltObject& object = *m_pOwner->GetZeltObject();
    if (!object.m_bFillMask || object.m_bMultipleEmitters)
        return;
    const Geometry::CVector3 add = m_pOwner->FreshMaskOffset();
    const float values[3] = {add.x, add.y, add.z};
    for (int i = 0; i < 3; ++i)
    {
        // Position and origin move together, so the particle keeps its origin at its shifted
        // start.
        record.m_Position[i] += values[i];
        record.m_Origin[i] += values[i];
    }
}

CPlaceZeltObject::CPlaceZeltObject(PlaceSDK::CPlaceZeltObject* object)
    : CPlaceObject(object), m_EmitterDelegate(this), m_ParticleDelegate(this)
{
}

CZeltEmitter* CPlaceZeltObject::GetEmitter() const
{
    return static_cast<CZeltEmitter*>(GetZeltObject()->GetEmitter());
}

void CPlaceZeltObject::RegisterDelegates()
{
    if (CZeltEmitter* emitter = GetEmitter())
        emitter->SetDelegates(&m_EmitterDelegate, &m_ParticleDelegate);
}

Geometry::CVector3 CPlaceZeltObject::FreshMaskOffset() const
{
    const Geometry::CVector2 centre = GetCenterF();
    return GetZeltObject()->GetParticleStartOffset(PlaceSDK::CPlaceDoc::GetRandom(),
                                                   Geometry::CVector3(centre.x, centre.y, 0.0f));
}

bool CPlaceZeltObject::IsOffScreenTestInForce() const
{
    // False when there is no place file or no graphics.
    const CPlaceFile* file = GetPlaceFile();
    const CGraphics* graphics = file ? file->GetGraphics() : nullptr;
    return graphics && graphics->IsCullingOffScreenSprites();
}

bool CPlaceZeltObject::IsVisible(float x, float y) const
{
    if (!GetZeltObject()->m_bClipTest || !IsOffScreenTestInForce())
        return true;
    const CZeltEmitter* emitter = GetEmitter();
    const Particles::CZeltFile* loaded = emitter ? emitter->GetLoadedFile() : nullptr;
    const ZeltParticles::IZeltParticleEmitter* definition =
        loaded && loaded->GetZeltFile() ? loaded->GetZeltFile()->FindEmitter(emitter->GetName().GetString()) : nullptr;
    // Without a definition the radius is 0, and the test reduces to whether the centre point lies
    // on the screen.
    const float radius = definition ? definition->GetBoundingRadius() : 0.0f;
    const Geometry::CVector2 centre = GetCenterF();
    const float cx = centre.x + x;
    const float cy = centre.y + y;
    const CGraphics::CParams& screen = GetPlaceFile()->GetGraphics()->GetParams();
    const float right = static_cast<float>(screen.m_nWidth);
    const float bottom = static_cast<float>(screen.m_nHeight);
    // The comparisons are strict, so a circle that just touches an edge counts as visible. Example
    // on 800x600: centre x -30 with radius 20 gives -10 < 0, so it is hidden; with radius 40 it
    // gives 10, so it is drawn.
    return !(cx + radius < 0.0f || cy + radius < 0.0f || cx - radius > right || cy - radius > bottom);
}

void CPlaceZeltObject::Step(float x, float y, double elapsed)
{
    PlaceSDK::CPlaceZeltObject& object = *GetZeltObject();
    CZeltEmitter* emitter = GetEmitter();
    if (!emitter)
        return;
    // The emitter time does not advance while the object is paused, so it resumes where it
    // stopped; only m_fSkippedTime records the gap.
    if (object.m_bPauseWhenInvisible && IsOffScreenTestInForce() && !IsVisible(x, y))
    {
        m_fSkippedTime += elapsed;
        return;
    }
    // With an animation wrapper the emitter time is set from outside, and neither the time advance
    // nor the time rule runs here.
    const bool animated = object.GetAnimatable() != nullptr;
    if (!animated)
        emitter->m_fTime += static_cast<float>(elapsed);
    const float time = emitter->m_fTime;

    const Geometry::CVector2 centre = GetCenterF();
    const float position[3] = {centre.x, centre.y, 0.0f};
    // On the mask's line the running emitter itself stands on the mask; a filled mask gives every
    // new particle (single mode) or running emitter (multiple mode) a point of its own instead.
    Geometry::CVector3 offset;
    // Line mode takes one mask point per frame, and every running emitter shares it.
    if (object.m_bEmitFromMask && !object.m_bMultipleEmitters && !object.m_bFillMask)
        offset = FreshMaskOffset();

    auto& running = emitter->GetRunning();
    if (object.m_bMultipleEmitters)
    {
        // On the first frame m_fLastSpawnTime is -1. Example: time 2.0, last spawn at 1.5, rate 5
        // and carry 0.3 give due 2.8, so 2 are spawned (capped by the limit) and 0.8 is carried.
        // If time went back, due can be negative: -1.4 spawns nothing and carries -0.4.
        const double due = (static_cast<double>(time) - emitter->m_fLastSpawnTime) * object.m_fEmitterRate + emitter->m_fCarry;
        emitter->m_fLastSpawnTime = time;
        int count = 0;
        if (std::isfinite(due))
        {
            const double whole = std::trunc(due);
            emitter->m_fCarry = due - whole;
            // A negative limit counts as 0.
            const double limit = std::max(object.m_nEmitterLimit, 0);
            count = whole <= 0.0 ? 0 : static_cast<int>(std::min(whole, limit));
        }
        else
            emitter->m_fCarry = 0.0;
        for (int i = 0; i < count; ++i)
            emitter->Spawn(time);

        for (auto it = running.begin(); it != running.end();)
        {
            auto& item = **it;
            const float age = time - item.m_fStartTime;
            // The last-alive age is refreshed before the retire test, so an emitter that has
            // particles now never reads as idle.
            if (item.IsAlive())
                item.m_fLastAliveAge = age;
            // With loop-on-idle an emitter retires once it is past the loop start and has had no
            // particles for longer than the idle delay; otherwise it retires at the loop length.
            const bool retire = object.m_bLoopOnIdle
                                    ? age >= object.m_fLoopStart && age - item.m_fLastAliveAge > object.m_fIdleDelay
                                    : age >= object.m_fLoopLength;
            it = retire ? running.erase(it) : it + 1;
        }
        const size_t limit = static_cast<size_t>(std::max(object.m_nEmitterLimit, 0));
        // Spawns go to the back, so trimming from the front removes the oldest emitters first.
        if (running.size() > limit)
            running.erase(running.begin(), running.begin() + static_cast<std::ptrdiff_t>(running.size() - limit));
    }
    else
    {
        if (running.empty())
            emitter->Spawn(0.0f);
        // Single mode keeps only the first running emitter.
        if (running.size() > 1)
            running.erase(running.begin() + 1, running.end());
    }

    bool anyAlive = false;
    for (const auto& item : running)
    {
        ZeltParticles::IZeltParticleEmitter& particles = *item->m_pEmitter;
        particles.SetColor(emitter->m_TintColor.r, emitter->m_TintColor.g, emitter->m_TintColor.b, emitter->m_TintColor.a);
        float at[3] = {offset.x, offset.y, offset.z};
        // Local emitters move at the frame offset alone and get placed when drawn through
        // SetOffset; world emitters move at the centre plus their own offset plus the frame
        // offset.
        if (!object.m_bLocalEmitters)
        {
            for (int i = 0; i < 3; ++i)
                at[i] += position[i] + item->m_Offset[i];
        }
        const float age = time - item->m_fStartTime;
        // The first step has a length of 0.
        if (item->m_fLastStepAge < 0.0f)
            item->m_fLastStepAge = age;
        // When the age goes backwards, for example after the time is set lower, the particles
        // restart from that age with a step of 0.
        if (age < item->m_fLastStepAge)
        {
            particles.Reset();
            item->m_fLastStepAge = age;
        }
        const float step = age - item->m_fLastStepAge;
        particles.Prepare(item->m_fLastStepAge, step);
        particles.Move(item->m_fLastStepAge, step, at[0], at[1], at[2], emitter->m_bEmitting);
        item->m_fLastStepAge = age;
        anyAlive = anyAlive || item->IsAlive();
    }

    // The time rule learns whether any running emitter still has particles.
    if (!animated)
        object.ApplyTimeRule(emitter->m_fTime, anyAlive);
}

void CPlaceZeltObject::Draw(float x, float y, bool ignoreHidden, float alpha)
{
    if (!ignoreHidden && IsHidden())
        return;
    if (!IsVisible(x, y))
        return;
    CZeltEmitter* emitter = GetEmitter();
    if (!emitter)
        return;
    const PlaceSDK::CPlaceZeltObject& object = *GetZeltObject();
    const Geometry::CVector2 centre = GetCenterF();
    for (const auto& item : emitter->GetRunning())
    {
        ZeltParticles::IZeltParticleEmitter& particles = *item->m_pEmitter;
        // Local emitters were moved without the centre, so it is added here. World emitters
        // already include it from Step, so only the layer offset applies.
        if (object.m_bLocalEmitters)
            particles.SetOffset(x + centre.x + item->m_Offset[0], y + centre.y + item->m_Offset[1], item->m_Offset[2]);
        else
            particles.SetOffset(x, y, 0.0f);
        particles.SetColorMultiplier(object.m_Color.r, object.m_Color.g, object.m_Color.b, object.m_Color.a * alpha);
        particles.RenderAll();
    }
}

} // namespace PlaceFile
} // namespace Graphics
} // namespace Engine
