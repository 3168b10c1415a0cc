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

    void CreateTextures() override;
    void DestroyTextures() override;
    void InvalidateTextures() override;
    // Throws CZeltException "Unable to find Zelt emitter '%s'" when no definition has the name.
    CZeltParticleEmitter* CreateEmitter(const char* name) override;
    int GetEmitterCount() const override { return static_cast<int>(m_Emitters.size()); }
    const CZeltParticleEmitter* FindEmitter(const char* name) const override;
    const CZeltParticleEmitter* GetEmitter(int index) const override;

    const CZeltShape* FindShape(uint32_t id) const;
    const CZeltSceneBlock& GetScene() const { return m_Scene; }
    CZeltParticleLibrary& GetLibrary() const { return *m_pLibrary; }
    int GetShapeCount() const { return static_cast<int>(m_Shapes.size()); }
    const CZeltShape& GetShape(int index) const { return *m_Shapes[static_cast<size_t>(index)]; }

private:
    // Makes a device bitmap of an encoded image: handed over encoded when the library's flag says
    // the device decodes, else decoded here to standard 32-bit pixels (which the caller frees when
    // the bitmap's data is not `bytes`). Returns the device's result.
    int MakeBitmap(const std::vector<uint8_t>& bytes, ZeltGraphics::CBitmap*& bitmap);
    bool IsShapeUsed(const CZeltShape* shape) const;

    CZeltSceneBlock m_Scene;
    CZeltParticleLibrary* m_pLibrary;
    std::vector<std::unique_ptr<CZeltParticleEmitter>> m_Emitters;
    std::vector<std::unique_ptr<CZeltShape>> m_Shapes;
};

} // namespace ZeltParticles
