#pragma once
// Particle records and the process-wide pool every layer of every emitter takes them from.

#include <cstdint>
#include <vector>

namespace ZeltParticles
{

class CZeltParticleEmitter;
class CZeltMeshReference;
struct CZeltParticleBlock;

// An emitter attached to a particle (a sub-emitter instance), with the time it was attached at.
struct CZeltAttachedEmitter
{
    float m_fAttachTime = 0; // seconds, the Move time of the attaching update
    CZeltParticleEmitter* m_pEmitter = nullptr;
};

class CZeltParticle
{
public:
    float m_Position[3];
    float m_Offset[3]; // from the emitter position at birth
    float m_Origin[3];
    float m_Direction[3];
    float m_fNoisePhase;
    float m_fAngle;
    // Current values, recomputed by every update.
    float m_fSpeed, m_fSize, m_fSpin, m_fMeshSpin, m_fNoise, m_fWindFactor, m_fOrbit, m_fAttraction, m_fOpacity;
    float m_fZoom;
    float m_fBirthOpacity;
    float m_fBirthTime; // fiftieths of a second
    float m_fBirthSpeed, m_fBirthSpin, m_fBirthMeshSpin, m_fBirthNoise, m_fBirthSize, m_fBirthWeight,
        m_fBirthWindFactor, m_fBirthOrbit, m_fBirthAttraction;
    float m_fLife; // fiftieths of a second
    float m_Color[4];
    float m_Tint[4];
    float m_fTintBlend;
    const CZeltMeshReference* m_pMesh;
    float m_MeshAxis[3];
    float m_fMeshAngle;
    float m_fMeshScale;
    bool m_bAlive;
    bool m_bColored;
    uint32_t m_nFrame;
    // Kept with its capacity while the record is in the pool, so reuse does not allocate.
    std::vector<CZeltAttachedEmitter> m_Attached;
    // The layer's list: towards the newest (previous) and the oldest (next).
    CZeltParticle* m_pPrev;
    CZeltParticle* m_pNext;

private:
    friend class CZeltParticlePool;
    CZeltParticleBlock* m_pBlock = nullptr;
    CZeltParticle* m_pNextFree = nullptr;
};

// Records come in blocks of 64. A block whose records are all free again is released, except one
// such block kept for the next births, so a burst of particles does not hold its memory for the
// rest of the process.
class CZeltParticlePool
{
public:
    static constexpr int BLOCK_SIZE = 64;

    static CZeltParticlePool& GetInstance();

    ~CZeltParticlePool();
    // A record with unspecified contents (its attached list empty). Throws std::bad_alloc.
    CZeltParticle* Allocate();
    void Free(CZeltParticle* particle);

    int GetBlockCount() const { return static_cast<int>(m_Blocks.size()); }
    int GetUsedCount() const { return m_nUsed; }

private:
    void ReleaseBlock(CZeltParticleBlock* block);

    std::vector<CZeltParticleBlock*> m_Blocks;
    // Blocks with at least one free record; births take from the last.
    std::vector<CZeltParticleBlock*> m_Open;
    int m_nUsed = 0;
    int m_nEmptyBlocks = 0; // at most one between calls
};

} // namespace ZeltParticles
