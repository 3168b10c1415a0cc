#pragma once
// The waving flag modifier: a grid of quads lying in its own flag space, pushed out of its plane by
// a sine wave whose phase follows the world position, speed and time, turned by two angles and
// drawn through a fixed isometric projection. Edges can be held still.
//
// Chunk 0x2312 version 258: u32 sprite ID, i32 Segments x and y, f32 XAngle, YAngle, Size x and y,
// Start x and y; from version 257 f32 WaveAmp, WaveDir x and y and the u32 flags (bit 0 FixLeft,
// bit 1 FixRight, bit 2 FixTop, bit 3 FixBottom); from version 258 f32 Speed. Fields an older
// chunk lacks keep their values.

#include "engine/core/GeometryTypes.h"
#include "placesdk/PlaceModifier.h"

namespace PlaceSDK
{

class CPlaceMeshHotelFlagModifier : public CPlaceBaseMeshModifier
{
public:
    static constexpr uint32_t CHUNK_ID = 0x2312;
    static constexpr uint32_t CHUNK_VERSION = 258;

    explicit CPlaceMeshHotelFlagModifier(CPlaceMeshObject* meshObject) : CPlaceBaseMeshModifier(meshObject) {}

    void EnumSprites(SprSDK::CSprSpriteVisitor& visitor) override;
    // Reading throws Engine::CException "Can't read modifier chunk" for another chunk id.
    void Serialize(Engine::CArchive& archive, uint32_t version) override;
    // Builds the grid and waves it at `time` (seconds); a grid with a negative segment count or
    // more vertices than 16-bit indices reach stays empty (one subset of 0 triangles).
    void Apply(double time, double step) override;
    void Invalidate() override {}
    void OnSplineChanged() override {}
    Engine::ref_ptr<Engine::Scene::CAnimatable> NewAnimatable() override
    {
        return NewAnimatableByName("CAniMeshHotelFlagModifier");
    }

    // The flags word of the chunk.
    uint32_t GetFlagsWord() const;
    void SetFlagsWord(uint32_t flags);

    // Setters only store: the mesh follows at the next Apply.
    void SetSprite(SprSDK::CSprSprite* value) { m_pSprite = value; }
    SprSDK::CSprSprite* GetSprite() const { return m_pSprite; }
    void SetFixTop(bool value) { m_bFixTop = value; }
    bool GetFixTop() const { return m_bFixTop; }
    void SetFixLeft(bool value) { m_bFixLeft = value; }
    bool GetFixLeft() const { return m_bFixLeft; }
    void SetFixRight(bool value) { m_bFixRight = value; }
    bool GetFixRight() const { return m_bFixRight; }
    void SetFixBottom(bool value) { m_bFixBottom = value; }
    bool GetFixBottom() const { return m_bFixBottom; }
    void SetSpeed(float value) { m_fSpeed = value; }
    float GetSpeed() const { return m_fSpeed; }
    void SetWaveAmp(float value) { m_fWaveAmp = value; }
    float GetWaveAmp() const { return m_fWaveAmp; }
    void SetXAngle(float value) { m_fXAngle = value; }
    float GetXAngle() const { return m_fXAngle; }
    void SetYAngle(float value) { m_fYAngle = value; }
    float GetYAngle() const { return m_fYAngle; }
    void SetWaveDir(Engine::Geometry::CVector2 value) { m_WaveDir = value; }
    Engine::Geometry::CVector2 GetWaveDir() const { return m_WaveDir; }
    void SetSegments(Engine::Geometry::CPoint value) { m_Segments = value; }
    Engine::Geometry::CPoint GetSegments() const { return m_Segments; }
    void SetSize(Engine::Geometry::CVector2 value) { m_Size = value; }
    Engine::Geometry::CVector2 GetSize() const { return m_Size; }
    void SetStart(Engine::Geometry::CVector2 value) { m_Start = value; }
    Engine::Geometry::CVector2 GetStart() const { return m_Start; }

private:
    Engine::Geometry::CPoint m_Segments{10, 10};
    float m_fXAngle = -1.5707964f;
    float m_fYAngle = 0.0f;
    Engine::Geometry::CVector2 m_Size{1.0f, 1.0f};
    Engine::Geometry::CVector2 m_Start{0.0f, 0.0f};
    SprSDK::CSprSprite* m_pSprite = nullptr;
    bool m_bFixTop = true;
    bool m_bFixLeft = false;
    bool m_bFixRight = false;
    bool m_bFixBottom = false;
    float m_fSpeed = 1.0f;
    Engine::Geometry::CVector2 m_WaveDir{0.08f, 0.04f};
    float m_fWaveAmp = 0.03f;
};

} // namespace PlaceSDK
