#pragma once
// Zelt objects (kind 6): a particle emitter of the document's Zelt library placed in the layout,
// with the rules by which the engine restarts its time and the shape from which it emits.
//
// Zelt block, chunk 0x5151 version 0x104: f32 loop start, f32 idle delay, f32 loop length, f32
// emitter rate (chunk version 0x103 on), i32 emitter limit (0x104 on), u32 flags (bit 0 loop on
// idle, 1 clip test, 2 set when flag V is false, 3 pause when invisible, 4 local emitters, 5 no
// loop, 6 emit from mask, 7 set when fill mask is false, 8 multiple emitters); chunks of version
// 0x101 and older hold none of these. Then the emitter reference, chunk 0x5151 version 0x101: u32
// emitter ID (0 none) and, for an ID, the emitter block (ZeltLibrary.h).

#include "engine/core/TriangleList.h"
#include "placesdk/PlaceObject.h"

namespace Engine
{
class CRandom;
}

namespace PlaceSDK
{

class CZeltEmitter;

class CPlaceZeltObject : public CPlaceObject
{
public:
    explicit CPlaceZeltObject(CPlaceDoc* document);
    // Destroys the emitter.
    ~CPlaceZeltObject() override;

    // The settings, the shape and a new emitter of the same file and name in the destination's
    // document (its library's file of that name, created when missing).
    void CopyTo(CPlaceObject& destination) const override;
    // The emitter shape from the mask.
    void Rebuild() override;
    // Throws Engine::CException "Can't find emitter by ID '%d'" for an emitter ID the library's
    // table does not hold, PlaceSDK::CPlaceException (empty) for other chunk ids.
    void Serialize(Engine::CArchive& archive, uint32_t version) override;
    const char* GetAnimatableClassName() const override { return "CAniZeltObject"; }

    CZeltEmitter* GetEmitter() const { return m_pEmitter; }
    // Takes the emitter (destroying the one held before).
    void SetEmitter(CZeltEmitter* emitter);

    // Where a new particle starts, relative to the document point `from`: (0, 0, 0) unless it emits
    // from a mask; then a random point of the filled shape or the mask point at the shape offset,
    // taken from the object's unit rectangle to the document (so rotation, pivot and parents
    // apply), less `from`.
    Engine::Geometry::CVector3 GetParticleStartOffset(Engine::CRandom& random, const Engine::Geometry::CVector3& from) const;
    // The time rule applied after each step to the emitter time `time`: nothing with no loop; the
    // idle stamp follows the time while particles live; then with loop on idle the time restarts at 0
    // once it is at least the loop start and more than the idle delay past the stamp, else once it
    // reaches the loop length.
    void ApplyTimeRule(float& time, bool hasLiveParticles);

    const Engine::Geometry::CTriangleList& GetShape() const { return m_Shape; }

    float m_fShapeOffset = 0.0f;
    bool m_bPauseWhenInvisible = false;
    float m_fLoopStart = 0.0f;
    float m_fIdleDelay = 0.2f;
    float m_fLoopLength = 3.0f;
    bool m_bLoopOnIdle = true;
    bool m_bClipTest = false;
    bool m_bFlagV = true;
    bool m_bNoLoop = false;
    bool m_bLocalEmitters = false;
    bool m_bEmitFromMask = false;
    bool m_bFillMask = true;
    bool m_bMultipleEmitters = false;
    float m_fEmitterRate = 10.0f;
    int32_t m_nEmitterLimit = 100;
    // The time at which particles were last alive (ApplyTimeRule).
    float m_fIdleStamp = 0.0f;

private:
    uint32_t GetFlagsWord() const;
    void SetFlagsWord(uint32_t flags);

    CZeltEmitter* m_pEmitter = nullptr;
    Engine::Geometry::CTriangleList m_Shape;
};

} // namespace PlaceSDK
