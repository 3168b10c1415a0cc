/*
 * Default versions of the device's optional calls, plus the adaptor that presents a
 * first-generation vertex buffer as an IVertexBuffer2. CreateVertexBuffer wraps whatever
 * CreateVertexBuffer1 returns in an adaptor, and Draw unwraps that adaptor to reach Draw1. A
 * device that overrides neither first-generation call gets -1 on both paths.
 */
#include "particles/ZeltGraphics.h"

#include <cstring>

namespace ZeltParticles
{
namespace ZeltGraphics
{

CVertexBuffer2Adaptor::~CVertexBuffer2Adaptor()
{
    delete m_pInner;
}

int CVertexBuffer2Adaptor::Write(const void* data, int offset, int count, bool discard)
{
    void* target = nullptr;
    // The lock maps exactly the bytes to be copied. A failed lock is returned as is, with nothing
    // copied and no Unlock.
    int result = m_pInner->Lock(offset, count, &target, discard);
    if (result < 0)
        return result;
    if (count > 0 && target)
        std::memcpy(target, data, static_cast<size_t>(count));
    // Write returns Unlock's result, so a copy that succeeded can still report a failure.
    return m_pInner->Unlock();
}

int IDevice::CreateVertexBuffer1(IVertexBuffer1** buffer, int, int, uint32_t, int)
{
    if (buffer)
        *buffer = nullptr;
    return -1;
}

int IDevice::CreateVertexBuffer(IVertexBuffer2** buffer, int vertexCount, int stride, uint32_t flags, int pool)
{
    IVertexBuffer1* inner = nullptr;
    int result = CreateVertexBuffer1(&inner, vertexCount, stride, flags, pool);
    // Any buffer returned along with a failing result is destroyed here, because no adaptor will
    // own it. A success with no buffer is reported as -1.
    if (result < 0 || !inner)
    {
        delete inner;
        *buffer = nullptr;
        return result < 0 ? result : -1;
    }
    *buffer = new CVertexBuffer2Adaptor(inner);
    return result;
}

int IDevice::CreateIndexBuffer(void** buffer, int)
{
    if (buffer)
        *buffer = nullptr;
    return -1;
}

int IDevice::Draw1(IVertexBuffer1*, int, int) { return -1; }

int IDevice::Draw(IVertexBuffer2* buffer, int firstQuad, int quadCount, int)
{
    // Only the base CreateVertexBuffer produces adaptors, so any other IVertexBuffer2 gets -1
    // here.
    auto* adaptor = dynamic_cast<CVertexBuffer2Adaptor*>(buffer);
    if (!adaptor)
        return -1;
    return Draw1(adaptor->GetInner(), firstQuad, quadCount);
}

} // namespace ZeltGraphics
} // namespace ZeltParticles
