#pragma once
// Shapes, emitter definitions and their layers as read from an effect file.

#include "particles/ZeltCurve.h"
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

// An emitter definition. Curves are kept in file order, indexed by the enums below.
class CZeltParticleEmitter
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

    CZeltParticleEmitter(CZeltFile& file, CZeltLayer* parent) : m_pFile(&file), m_pParentLayer(parent) {}
    ~CZeltParticleEmitter();

    // `depth` counts the sub-emitter levels above this record.
    void Read(Engine::CArchive& archive, int depth);
    const char* GetName() const { return m_Name.IsEmpty() ? nullptr : m_Name.GetString(); }
    float GetTimeOffset() const { return m_fTimeOffset; }
    bool Is3D() const { return m_b3D; }
    // True when this definition or one of its sub-emitter definitions has a layer drawing `shape`.
    bool UsesShape(const CZeltShape* shape) const;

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

    explicit CZeltLayer(CZeltParticleEmitter& emitter) : m_pEmitter(&emitter) {}

    void Read(Engine::CArchive& archive, int depth);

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
};

} // namespace ZeltParticles
