#include "particles/ZeltGraphics.h"

namespace ZeltParticles
{
namespace ZeltGraphics
{

int IDevice::CreateVertexBuffer1(void** buffer, int, int, uint32_t, int)
{
    if (buffer)
        *buffer = nullptr;
    return -1;
}

int IDevice::CreateIndexBuffer(void** buffer, int)
{
    if (buffer)
        *buffer = nullptr;
    return -1;
}

int IDevice::Draw1(void*, int, int) { return -1; }

} // namespace ZeltGraphics
} // namespace ZeltParticles
