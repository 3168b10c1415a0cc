#pragma once
// The effect file of one emitter "spark" for the effect-file writer of tools/, shared by the
// particle, place-file, field and screen tests and the play-screen benchmark. Header-only, without
// the test framework.

#include "tests/support/TGAFile.h"
#include "tools/ZeltWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ParticleTest
{

// One emitter "spark" whose layer draws shape 1 (one frame of a 2 x 2 picture); shape 2 is drawn
// by nothing.
inline ZeltWrite::SFile SparkEffect()
{
    const std::string picture = TestSupport::TGAFile(2, 2, std::vector<uint8_t>(16, 200));
    ZeltWrite::SFile file;
    ZeltWrite::SShape used;
    used.m_nID = 1;
    used.m_Frames = {{picture, 2, 2}};
    ZeltWrite::SShape unused = used;
    unused.m_nID = 2;
    file.m_Shapes = {used, unused};
    ZeltWrite::SLayer layer;
    layer.m_bHasShape = true;
    layer.m_nShapeID = 1;
    ZeltWrite::SEmitter emitter;
    emitter.m_Name = "spark";
    emitter.m_Layers.push_back(layer);
    file.m_Emitters.push_back(emitter);
    return file;
}

} // namespace ParticleTest
