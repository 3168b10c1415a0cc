// Reads the input as a particle effect file through the library's stream reader, with a device
// that keeps what is written to mesh buffers. Bad input may only throw CZeltException; a file that
// loads must hold together: references point into the file or at nothing, every mesh buffer holds
// three vertices a face, and nothing is left alive once the file and the library are gone. The
// first named emitters of a file that loads then run for a few steps and are drawn: whatever their
// curves, rates and sub-emitters say, they stay within the spawn caps and draw no more than they
// hold.

#include "particles/ZeltFile.h"
#include "particles/ZeltParticleLibrary.h"
#include "tests/particles/FakeDevice.h"

#include <memory>
#include <string>

namespace
{

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void CheckEmitter(const ZeltParticles::CZeltFile& file, const ZeltParticles::CZeltParticleEmitter& emitter)
{
    for (const auto& layer : emitter.m_Layers)
    {
        Check(layer->m_pEmitter == &emitter);
        bool known = layer->m_pShape == nullptr;
        for (int s = 0; s < file.GetShapeCount(); ++s)
            known = known || layer->m_pShape == &file.GetShape(s);
        Check(known);
        uint32_t weight = 0;
        for (const auto& mesh : layer->m_Meshes)
            weight += mesh.m_nWeight;
        Check(weight == layer->m_nMeshWeight);
        for (const auto& sub : layer->m_SubEmitters)
        {
            Check(sub->m_pParentLayer == layer.get());
            CheckEmitter(file, *sub);
        }
    }
}

void RunEmitter(ZeltParticles::CZeltFile& file, const char* name)
{
    using ZeltParticles::CZeltParticleEmitter;
    std::unique_ptr<CZeltParticleEmitter> emitter(file.CreateEmitter(name));
    const float matrix[3][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}};
    emitter->SetMatrix(matrix);
    for (int step = 0; step < 4; ++step)
    {
        float time = 0.3f * float(step);
        emitter->Prepare(time, 0.3f);
        emitter->Move(time, 0.3f, 10, 20, 0, step < 3);
        Check(emitter->GetOwnParticleCount() <= CZeltParticleEmitter::MAX_PARTICLES);
        Check(ZeltParticles::CZeltParticlePool::GetInstance().GetUsedCount() <=
              CZeltParticleEmitter::MAX_PROCESS_PARTICLES);
        Check(emitter->RenderAll() <= emitter->GetParticleCount());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZeltTest::CFakeDevice device;
    {
        ZeltParticles::CZeltParticleLibrary library(0);
        library.Init(&device);
        ZeltTest::CMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
        try
        {
            std::unique_ptr<ZeltParticles::CZeltFile> file(
                static_cast<ZeltParticles::CZeltFile*>(library.LoadZeltFileFromStream(&stream)));
            for (int e = 0; e < file->GetEmitterCount(); ++e)
            {
                const ZeltParticles::CZeltParticleEmitter* emitter = file->GetEmitter(e);
                Check(emitter != nullptr);
                if (emitter->GetName())
                    Check(file->FindEmitter(emitter->GetName()) != nullptr);
                CheckEmitter(*file, *emitter);
            }
            for (const auto& reference : file->GetScene().m_MeshReferences)
                if (reference->m_pObject)
                {
                    const ZeltParticles::ZeltGraphics::IVertexBuffer2* buffer = reference->m_pObject->m_pVertexBuffer.get();
                    Check(buffer != nullptr);
                    const auto& bytes = static_cast<const ZeltTest::CFakeVertexBuffer*>(buffer)->m_Bytes;
                    Check(bytes.size() == reference->m_pObject->m_Faces.size() * 72);
                }
            for (int e = 0, run = 0; e < file->GetEmitterCount() && run < 2; ++e)
                if (const char* name = file->GetEmitter(e)->GetName())
                {
                    RunEmitter(*file, name);
                    ++run;
                }
        }
        catch (const ZeltParticles::CZeltException&)
        {
        }
        library.Done();
    }
    Check(device.m_nLiveBuffers == 0);
    Check(ZeltParticles::CZeltParticlePool::GetInstance().GetUsedCount() == 0);
    return 0;
}
