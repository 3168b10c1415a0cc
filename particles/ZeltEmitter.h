#pragma once
// Shapes, emitter definitions and their layers as read from an effect file.

#include "particles/ZeltCurve.h"
#include "particles/ZeltParticle.h"
#include "particles/ZeltParticles.h"
#include "particles/ZeltScene.h"

#include "engine/core/String.h"

#include <memory>
#include <vector>

namespace ZeltParticles
{

class CZeltFile;
class CZeltLayer;

class CZeltShapeFrame
{
public:
    std::vector<uint8_t> m_Bytes; // an encoded image file
    float m_fWidth = 0;
    float m_fHeight = 0;
    std::unique_ptr<ZeltGraphics::ITexture> m_pTexture;
};

class CZeltShape
{
public:
    void Read(Engine::CArchive& archive);
    // The frame shown `seconds` after a particle's birth (a shape of more than one frame).
    uint32_t GetFrameAt(float seconds) const;

    uint32_t m_nID = 0;
    std::vector<CZeltShapeFrame> m_Frames;
    uint32_t m_nLoopCount = 0; // 0: endless
    float m_fFrameRate = 0;
    bool m_bReverse = false;
    bool m_bPingPong = false;
};

struct CZeltMeshEntry
{
    const CZeltMeshReference* m_pMesh = nullptr;
    uint32_t m_nWeight = 0;
    float m_fScale = 0;
    bool m_bRandomOrientation = false;
};

// An emitter definition of a file, or a running emitter made from one by CZeltFile::CreateEmitter.
// A running emitter (an instance) reads the definition's curves, layers' curves, meshes and
// sub-emitter definitions through its definition and copies only what it may change (tint, wind).
// Curves are kept in file order, indexed by the enums below.
class CZeltParticleEmitter : public IZeltParticleEmitter
{
public:
    enum ECurve
    {
        LIFE_SCALE, SIZE_SCALE, RATE_SCALE, SPIN_SCALE, SPEED_SCALE, OPACITY_SCALE, NOISE_SCALE, EMISSION_ANGLE,
        EMISSION_SPREAD, WEIGHT_SCALE, PARTICLE_ZOOM, SHAPE_ANGLE, SHAPE_SIZE, TINT_BLEND, WIND_SCALE, SPARE_SCALE,
        ORBIT_SCALE, ATTRACTION_SCALE, MESH_SPIN_SCALE, CURVE_COUNT
    };
    enum EShapeType { SHAPE_POINT = 0, SHAPE_LINE = 1, SHAPE_CIRCLE = 2 };
    enum ETrigger { TRIGGER_WHILE_ALIVE = 0, TRIGGER_ON_DEATH = 1 };

    // Emitter and layer curves are keyed in fiftieths of a second.
    static constexpr float TIME_SCALE = 50;
    // Spawn caps. Rates, burst counts and sub-emitter trees come from the file unchecked: a layer
    // step gives birth to at most MAX_BIRTHS_PER_STEP particles (a larger count drops the excess
    // and its remainder), an emitter holds at most MAX_PARTICLES particles over its own layers
    // (births beyond are skipped; emitters attached to its particles count their own), and no
    // birth happens while the process holds MAX_PROCESS_PARTICLES particles (sub-emitters on every
    // particle would otherwise multiply the per-emitter cap).
    static constexpr int MAX_BIRTHS_PER_STEP = 4096;
    static constexpr int MAX_PARTICLES = 16384;
    static constexpr int MAX_PROCESS_PARTICLES = 262144;

    // A definition read from `file`; `parent` is the layer of a sub-emitter definition.
    CZeltParticleEmitter(CZeltFile& file, CZeltLayer* parent) : m_pFile(&file), m_pParentLayer(parent) {}
    // An instance of `definition`, emitting.
    explicit CZeltParticleEmitter(const CZeltParticleEmitter& definition);
    ~CZeltParticleEmitter() override;
    CZeltParticleEmitter& operator=(const CZeltParticleEmitter&) = delete;

    // `depth` counts the sub-emitter levels above this record.
    void Read(Engine::CArchive& archive, int depth);
    // True when this definition or one of its sub-emitter definitions has a layer drawing `shape`.
    bool UsesShape(const CZeltShape* shape) const;

    void Reset() override;
    int Render(int limit, bool randomSubset) override;
    int RenderAll() override { return Render(-1, false); }
    void Move(float time, float timeStep, float x, float y, float z, bool emit) override;
    void MoveAtStoredPosition(float time, float timeStep) override;
    void Prepare(float time, float timeStep) override;
    bool Is3D() const override { return GetRoot().Def().m_b3D; }
    const char* GetName() const override { return m_Name.IsEmpty() ? nullptr : m_Name.GetString(); }
    void SetMatrix(const float matrix[3][4]) override;
    void SetTransform(const float matrix[3][4]) override;
    void SetWind(float x, float y, float z) override;
    void GetWind(float& x, float& y, float& z) const override;
    void SetColor(float r, float g, float b, float a) override;
    void GetColor(float& r, float& g, float& b, float& a) const override;
    void SetColorMultiplier(float r, float g, float b, float a) override;
    void GetColorMultiplier(float& r, float& g, float& b, float& a) const override;
    bool HasParticles() const override;
    int GetParticleCount() const override;
    void AddDeflector(IZeltDeflector* deflector) override;
    void SetOffset(float x, float y, float z) override;
    void GetOffset(float& x, float& y, float& z) const override;
    void SetScale(float scale) override { m_fScale = scale; }
    float GetScale() const override { return m_fScale; }
    void SetCreationCallback(ParticleCreationCallback function, void* context) override;
    void SetUserData(uint32_t value) override { m_nUserData = value; }
    uint32_t GetUserData() const override { return m_nUserData; }
    float GetTimeOffset() const override { return Def().m_fTimeOffset; }
    bool AnyLayerActive() const override;
    float GetBoundingRadius() const override { return Def().m_fBoundingRadius; }

    struct CVector3
    {
        float x, y, z;
    };
    CVector3 GetOffsetVector() const { return {m_Offset[0], m_Offset[1], m_Offset[2]}; }
    float GetTimeScale() const { return TIME_SCALE; }

    // The definition this emitter reads its curves and layers from (itself for a definition).
    const CZeltParticleEmitter& Def() const { return m_pDefinition ? *m_pDefinition : *this; }
    const CZeltParticleEmitter& GetRoot() const { return m_pParent ? m_pParent->GetRoot() : *this; }
    bool IsEmitting() const { return m_bEmitting; }
    void SetEmitting(bool emitting) { m_bEmitting = emitting; }
    void SetParent(CZeltParticleEmitter* parent) { m_pParent = parent; }
    float GetCurrentValue(ECurve curve) const { return m_Current[curve]; }
    const float* GetPosition() const { return m_Position; }
    const float (*GetRotation() const)[3] { return m_Rotation; }
    const float (*GetDirectionMatrix() const)[3] { return m_DirectionMatrix; }
    const std::vector<IZeltDeflector*>& GetDeflectors() const { return m_Deflectors; }
    ParticleCreationCallback GetCreationCallback() const { return m_pCallback; }
    void* GetCreationContext() const { return m_pCallbackContext; }
    const float* GetTint() const { return m_Tint; }
    const float* GetColorMultiplierValues() const { return m_ColorMultiplier; }
    bool HasIdentityTransform() const { return m_bIdentityTransform; }
    const float (*GetTransform() const)[4] { return m_Transform; }
    int GetLayerCount() const { return static_cast<int>(m_Layers.size()); }
    CZeltLayer& GetLayer(int index) { return *m_Layers[static_cast<size_t>(index)]; }
    const CZeltLayer& GetLayer(int index) const { return *m_Layers[static_cast<size_t>(index)]; }
    // Particles living in this emitter's own layers.
    int GetOwnParticleCount() const;

    // Definition data, read from the file (an instance keeps its own copies of tint and wind only).
    CZeltFile* m_pFile;
    CZeltLayer* m_pParentLayer;
    CZeltCurve m_Curves[CURVE_COUNT];
    float m_Wind[3] = {};
    std::vector<std::unique_ptr<CZeltLayer>> m_Layers;
    Engine::CString m_Name;
    float m_Tint[4] = {};
    bool m_bEvenlySpaced = false;
    int32_t m_nParticlesPerPulse = 0;
    bool m_bReverseDirection = false;
    bool m_bBothDirections = false;
    int32_t m_nShapeType = SHAPE_POINT;
    bool m_b3D = false;
    uint32_t m_nTrigger = TRIGGER_WHILE_ALIVE;
    float m_fTimeOffset = 0;

private:
    // The bounding radius of a definition, from its shape curves and its layers' size curves.
    float ComputeBoundingRadius() const;
    void ComputeDirectionMatrix();

    const CZeltParticleEmitter* m_pDefinition = nullptr;
    CZeltParticleEmitter* m_pParent = nullptr;
    float m_Current[CURVE_COUNT] = {};
    float m_ColorMultiplier[4] = {1, 1, 1, 1};
    float m_fScale = 1;
    float m_Offset[3] = {};
    float m_DirectionMatrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float m_Position[3] = {};
    float m_Rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float m_Transform[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    bool m_bIdentityTransform = true;
    bool m_bEmitting = true;
    std::vector<IZeltDeflector*> m_Deflectors;
    ParticleCreationCallback m_pCallback = nullptr;
    void* m_pCallbackContext = nullptr;
    uint32_t m_nUserData = 0;
    float m_fBoundingRadius = 0;
};

class CZeltLayer
{
public:
    enum ECurve
    {
        LIFE, SIZE, SPIN, SPEED, RATE, OPACITY, NOISE, LIFE_VARIATION, SIZE_VARIATION, RATE_VARIATION,
        NOISE_VARIATION, SPEED_VARIATION, SIZE_OVER_LIFE, NOISE_OVER_LIFE, SPEED_OVER_LIFE, SPIN_OVER_LIFE, WEIGHT,
        WEIGHT_OVER_LIFE, WEIGHT_VARIATION, WIND_FACTOR, WIND_FACTOR_VARIATION, WIND_FACTOR_OVER_LIFE,
        OPACITY_OVER_LIFE, SPARE_VALUE, SPARE_VARIATION, SPARE_CURVE_1, SPREAD_3D_MIN, SPREAD_3D_MAX, ORBIT,
        ATTRACTION, SPARE_CURVE_2, SPARE_CURVE_3, ORBIT_OVER_LIFE, ATTRACTION_OVER_LIFE, SPIN_VARIATION, MESH_SPIN,
        MESH_SPIN_VARIATION, MESH_SPIN_OVER_LIFE, CURVE_COUNT
    };
    enum EFlags : uint32_t { FLAG_BURST = 1, FLAG_IMMORTAL = 2, FLAG_RANDOM_SPIN_SIGN = 4 };
    enum ERotation { ROTATE_ALONG_EMISSION = 0, ROTATE_RANDOM = 1, ROTATE_FIXED = 2 };

    // A layer of a definition.
    explicit CZeltLayer(CZeltParticleEmitter& emitter) : m_pEmitter(&emitter) {}
    // The layer of an instance `emitter` made from the definition's `definition`.
    CZeltLayer(CZeltParticleEmitter& emitter, const CZeltLayer& definition);
    ~CZeltLayer();
    CZeltLayer(const CZeltLayer&) = delete;
    CZeltLayer& operator=(const CZeltLayer&) = delete;

    void Read(Engine::CArchive& archive, int depth);

    // The definition's layer this one reads its curves, meshes and sub-emitters from (itself in a
    // definition).
    const CZeltLayer& Def() const { return m_pDefinition ? *m_pDefinition : *this; }
    CZeltParticle* GetNewest() const { return m_pNewest; }
    CZeltParticle* GetOldest() const { return m_pOldest; }
    int GetLiveCount() const { return m_nLiveCount; }
    float GetSpawnRemainder() const { return m_fSpawnRemainder; }
    bool IsBurstDone() const { return m_bBurstDone; }
    // Returns every particle to the pool, destroying the emitters attached to them, and starts the
    // layer over (no remainder, burst not done).
    void ReleaseParticles();

    CZeltParticleEmitter* m_pEmitter;
    const CZeltShape* m_pShape = nullptr;
    bool m_bAdditive = false;
    int32_t m_nRotationMode = ROTATE_ALONG_EMISSION;
    int32_t m_nRotationAngle = 0;
    bool m_bFlipU = false;
    bool m_bFlipV = false;
    uint32_t m_nFlags = 0;
    CZeltColorCurve m_ColorCurve;
    CZeltCurve m_Curves[CURVE_COUNT];
    float m_fAttachFactor = 0;
    bool m_bDrawNewestFirst = false;
    std::vector<std::unique_ptr<CZeltParticleEmitter>> m_SubEmitters;
    int32_t m_nOrientationMode = 0;
    float m_Orientation[3] = {};
    std::vector<CZeltMeshEntry> m_Meshes;
    uint32_t m_nMeshWeight = 0; // the sum of the mesh entries' weights
    bool m_bSourceAlpha = false;
    uint32_t m_nBurstCount = 0;
    float m_Pivot[2] = {};

private:
    friend class CZeltParticleEmitter;
    friend class CZeltLayerSimulation;
    friend class CZeltLayerRenderer;

    const CZeltLayer* m_pDefinition = nullptr;
    bool m_bBurstDone = false;
    float m_fSpawnRemainder = 0;
    int m_nLiveCount = 0;
    CZeltParticle* m_pNewest = nullptr;
    CZeltParticle* m_pOldest = nullptr;
    // The billboard rotation of a three-dimensional layer (rows), recomputed by every Move.
    float m_Billboard[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    bool m_bOwnOrientation = false;
};

} // namespace ZeltParticles
