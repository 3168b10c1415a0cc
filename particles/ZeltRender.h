#pragma once
// Drawing a layer's particles as quads through the library's shared vertex buffer.

#include "particles/ZeltEmitter.h"

namespace ZeltParticles
{

class CZeltParticleLibrary;

class CZeltLayerRenderer
{
public:
    // Draws at most `limit` particles of the layer (all when negative), those of the emitters
    // attached to them first, and returns the number drawn.
    static int Render(CZeltLayer& layer, int limit, bool randomSubset);
    // A colour (r, g, b, a from 0 to 1) as the device's packed vertex colour: red in the low byte
    // when `swappedRedBlue`, else in the third. Each channel is clamped to [0, 255] so that values
    // outside 0 to 1 (a colour multiplier above 1) cannot spill into the neighbouring byte.
    static uint32_t PackColor(const float color[4], bool swappedRedBlue);

private:
    class CBatch;
    static int RenderAttached(CZeltLayer& layer, int limit, bool randomSubset);
};

} // namespace ZeltParticles
