#pragma once
// A writer of particle effect files (".zelt", ".ezelt"). The engine only reads them; the writer
// makes the sample effects and the fixtures of the tests and the fuzz seeds. Every record is a
// plain description with the file's defaults; Write lays it out field by field.

#include <cstdint>
#include <string>
#include <vector>

namespace ZeltWrite
{

struct SKey
{
    float m_fTime = 0;
    float m_fValue = 0;
};

struct SCurve
{
    std::vector<SKey> m_Keys;
    bool m_bSmooth = false;
};

// A curve of one key: the value at every time.
SCurve Constant(float value);

struct SColorKey
{
    float m_fTime = 0;
    float m_Color[4] = {1, 1, 1, 1};
};

struct SColorCurve
{
    std::vector<SColorKey> m_Keys;
    int32_t m_nRepeatCount = 0;
    bool m_bRandomStart = false;
};

struct SImage
{
    uint32_t m_nID = 0;
    std::string m_Name;
    std::string m_Bytes; // an image file
};

struct SMap
{
    float m_Values[5] = {};
    uint32_t m_nImageID = 0;
};

struct SMaterial
{
    uint32_t m_Values[14] = {}; // the first is the identifier
    bool m_bHasMap[2] = {};
    SMap m_Maps[2];
};

struct SChannel
{
    std::vector<float> m_UV; // u, v per texture vertex
    std::vector<uint32_t> m_Faces; // three texture-vertex indices a face
};

struct SGeomObject
{
    uint32_t m_nType = 1; // the only kind there is; others make files a reader must refuse
    uint32_t m_nID = 0;
    std::string m_Name;
    float m_Transform[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    std::vector<float> m_Vertices; // x, y, z per vertex
    std::vector<uint32_t> m_Faces; // three vertex indices a face
    std::vector<SChannel> m_Channels;
    uint32_t m_nMaterialID = 0;
};

struct SMeshReference
{
    uint32_t m_nID = 0;
    uint32_t m_nObjectID = 0;
    float m_Scale[3] = {1, 1, 1};
};

struct SFrame
{
    std::string m_Bytes; // an image file
    float m_fWidth = 64;
    float m_fHeight = 64;
};

struct SShape
{
    std::string m_Name;
    uint32_t m_nID = 0;
    std::vector<SFrame> m_Frames;
    uint32_t m_nLoopCount = 0;
    float m_fFrameRate = 10;
    bool m_bReverse = false;
    bool m_bPingPong = false;
};

struct SMeshEntry
{
    uint32_t m_nMeshID = 0;
    uint32_t m_nWeight = 1;
    float m_fScale = 1;
    bool m_bRandomOrientation = false;
};

struct SEmitter;

// Layer curves in file order (the reader's CZeltLayer::ECurve order).
constexpr int LAYER_CURVES = 38;
// Emitter curves in file order (the reader's CZeltParticleEmitter::ECurve order).
constexpr int EMITTER_CURVES = 19;

struct SLayer
{
    bool m_bHasShape = false;
    uint32_t m_nShapeID = 0;
    std::string m_Name;
    bool m_bAdditive = false;
    int32_t m_nRotationMode = 0;
    int32_t m_nRotationAngle = 0;
    bool m_bFlipU = false;
    bool m_bFlipV = false;
    uint32_t m_nFlags = 0;
    SColorCurve m_Color;
    SCurve m_Curves[LAYER_CURVES];
    float m_fAttachFactor = 0;
    bool m_bDrawNewestFirst = false;
    std::vector<SEmitter> m_SubEmitters;
    int32_t m_nOrientationMode = 0;
    float m_Orientation[3] = {};
    std::vector<SMeshEntry> m_Meshes;
    bool m_bSourceAlpha = false;
    uint32_t m_nBurstCount = 0;
    float m_Pivot[2] = {};
};

struct SEmitter
{
    SCurve m_Curves[EMITTER_CURVES];
    float m_Wind[2] = {};
    std::vector<SLayer> m_Layers;
    std::string m_Name;
    float m_Tint[4] = {1, 1, 1, 1};
    bool m_bEvenlySpaced = false;
    int32_t m_nParticlesPerPulse = 0;
    bool m_bReverseDirection = false;
    bool m_bBothDirections = false;
    int32_t m_nShapeType = 0;
    uint32_t m_n3DFlags = 0;
    uint32_t m_nTrigger = 0;
    float m_fTimeOffset = 0;
};

struct SFile
{
    uint32_t m_nMagic = 0x544C455A; // "ZELT"
    uint32_t m_nVersion = 0x24000;
    std::vector<SImage> m_Images;
    std::vector<SMaterial> m_Materials;
    std::vector<SGeomObject> m_Objects;
    std::vector<SMeshReference> m_MeshReferences;
    std::vector<SShape> m_Shapes;
    std::vector<SEmitter> m_Emitters;
};

// The file's bytes.
std::string Write(const SFile& file);

} // namespace ZeltWrite
