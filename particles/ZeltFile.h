#pragma once
// A loaded effect file: the scene block, the shapes and the emitter definitions.

#include "particles/ZeltEmitter.h"
#include "particles/ZeltParticles.h"

namespace ZeltParticles
{

class CZeltParticleLibrary;

class CZeltFile : public IZeltFile
{
public:
    static constexpr uint32_t MAGIC = 0x544C455A; // "ZELT"
    static constexpr uint32_t VERSION = 0x24000;
    // Sub-emitters nest at most this deep; deeper files are refused rather than read recursively.
    static constexpr int MAX_NESTING = 32;

    explicit CZeltFile(CZeltParticleLibrary& library) : m_pLibrary(&library) {}

    // Fills this empty file; the mesh vertex buffers are built through the library's device.
    void Read(Engine::CArchive& archive);

    int GetEmitterCount() const override { return static_cast<int>(m_Emitters.size()); }
    const CZeltParticleEmitter* FindEmitter(const char* name) const override;
    const CZeltParticleEmitter* GetEmitter(int index) const override;

    const CZeltShape* FindShape(uint32_t id) const;
    const CZeltSceneBlock& GetScene() const { return m_Scene; }
    int GetShapeCount() const { return static_cast<int>(m_Shapes.size()); }
    const CZeltShape& GetShape(int index) const { return *m_Shapes[static_cast<size_t>(index)]; }

private:
    CZeltSceneBlock m_Scene;
    CZeltParticleLibrary* m_pLibrary;
    std::vector<std::unique_ptr<CZeltParticleEmitter>> m_Emitters;
    std::vector<std::unique_ptr<CZeltShape>> m_Shapes;
};

} // namespace ZeltParticles
