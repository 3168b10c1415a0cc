/*
 * Turns the particles of running emitters into textured quads and sends them to the device in
 * batches. CZeltParticleEmitter::Render hands each layer to CZeltLayerRenderer::Render. That first
 * draws the emitters attached to the layer's particles, then sets blending from the layer
 * definition. It then walks the particle list and writes four CVertex corners per visible particle
 * into the library's scratch through a CBatch. The batch copies pending quads into the shared
 * vertex buffer after the ones earlier draws left there. It draws them when the texture frame
 * changes, the buffer fills, or the layer ends.
 */
#include "particles/ZeltRender.h"

#include "particles/ZeltFile.h"
#include "particles/ZeltParticleLibrary.h"
#include "particles/ZeltSimulation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ZeltParticles
{

namespace
{

// The layout matches VF_PARTICLE: position, reciprocal w, one packed colour, one texture pair.
struct CVertex
{
    float m_fX, m_fY, m_fZ, m_fRhw;
    uint32_t m_nColor;
    float m_fU, m_fV;
};
static_assert(sizeof(CVertex) == CZeltParticleLibrary::VERTEX_STRIDE, "particle vertices are 28 bytes");

// Particles at or below this opacity are skipped.
constexpr float MIN_OPACITY = 0.01f;

uint8_t ToByte(float value)
{
    // Rounds to the nearest byte. Example: 0.5 gives 128.0, which becomes 128; anything from 1 up
    // clamps to 255.
    float scaled = value * 255 + 0.5f;
    if (!(scaled > 0)) // also not a number
        return 0;
    return scaled >= 255 ? 255 : static_cast<uint8_t>(scaled);
}

// v rotated by `angle` about the unit axis k (Rodrigues).
void RotateAbout(const float v[3], const float k[3], float angle, float out[3])
{
    float c = std::cos(angle), s = std::sin(angle);
    float dot = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    float cross[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
    for (int i = 0; i < 3; ++i)
        out[i] = v[i] * c + cross[i] * s + k[i] * dot * (1 - c);
}

} // namespace

// The pending quads of one render in the library's scratch, written behind what earlier draws
// left in the vertex buffer.
class CZeltLayerRenderer::CBatch
{
public:
    // The batch starts at the write position the previous batch left, in vertices.
    explicit CBatch(CZeltParticleLibrary& library)
        : m_pLibrary(&library), m_pDevice(library.GetDevice()), m_pBuffer(library.GetVertexBuffer()),
          m_pScratch(reinterpret_cast<CVertex*>(library.GetScratch())), m_nPosition(library.WritePosition())
    {
        // A library without a successful Init has no buffer or scratch, so drawing stops here with
        // an exception.
        if (!m_pDevice || !m_pBuffer || !m_pScratch)
            throw CZeltException("Unable to draw particles: the particle library is not initialised");
    }
    // Stores the next write position back in the library, so the next batch, from any layer,
    // appends after these quads. This also runs when a throw leaves the render.
    ~CBatch() { m_pLibrary->WritePosition() = m_nPosition; }

    ZeltGraphics::IDevice& Device() const { return *m_pDevice; }
    // m_nPending counts vertices, so the next quad starts that many vertices into the scratch. The
    // scratch restarts at 0 after each Flush.
    CVertex* Next() { return m_pScratch + m_nPending; }
    void Added()
    {
        m_nPending += 4;
        // Positions count vertices. Example: capacity 512, position 2040 and pending 8 give 2048 /
        // 4 = 512, so the batch flushes and the next quads start at the beginning of the buffer.
        if ((m_nPosition + m_nPending) / 4 >= m_pLibrary->GetBatchCapacity())
        {
            Flush();
            m_nPosition = 0;
        }
    }
    void Flush()
    {
        if (m_nPending == 0)
            return;
        int result = m_pBuffer->Write(m_pScratch, m_nPosition * CZeltParticleLibrary::VERTEX_STRIDE,
                                      m_nPending * CZeltParticleLibrary::VERTEX_STRIDE, m_nPosition == 0);
        if (result < 0)
            throw ZeltGraphics::CZeltGraphicsException(result, "Can't copy data to particles vertex buffer");
        // Draw counts in quads: vertex position 8 is quad 2.
        m_pDevice->Draw(m_pBuffer, m_nPosition / 4, m_nPending / 4, 0);
        m_nPosition += m_nPending;
        m_nPending = 0;
    }

private:
    CZeltParticleLibrary* m_pLibrary;
    ZeltGraphics::IDevice* m_pDevice;
    ZeltGraphics::IVertexBuffer2* m_pBuffer;
    CVertex* m_pScratch;
    int m_nPosition;
    int m_nPending = 0;
};

uint32_t CZeltLayerRenderer::PackColor(const float color[4], bool swappedRedBlue)
{
    uint32_t r = ToByte(color[0]), g = ToByte(color[1]), b = ToByte(color[2]), a = ToByte(color[3]);
    // Alpha is always the top byte, and the swapped form puts red in the low byte. Example: (1, 0,
    // 0, 1) packs to 0xFF0000FF swapped and to 0xFFFF0000 otherwise.
    return swappedRedBlue ? a << 24 | b << 16 | g << 8 | r : a << 24 | r << 16 | g << 8 | b;
}

int CZeltParticleEmitter::Render(int limit, bool randomSubset)
{
    int drawn = 0;
    // Each layer receives the full limit rather than a share of it.
    for (auto& layer : m_Layers)
        drawn += CZeltLayerRenderer::Render(*layer, limit, randomSubset);
    return drawn;
}

int CZeltLayerRenderer::RenderAttached(CZeltLayer& layer, int limit, bool randomSubset)
{
    int drawn = 0;
    // total is this layer's live count plus the counts of its attached emitters. Using 64 bits
    // keeps the sum and the product limit times count from overflowing an int.
    int64_t total = layer.m_nLiveCount;
    // The attached counts are added only under a limit and when the definition has sub-emitters;
    // otherwise total stays at the live count.
    if (limit >= 0 && !layer.Def().m_SubEmitters.empty())
        for (const CZeltParticle* p = layer.m_pNewest; p; p = p->m_pNext)
            for (const CZeltAttachedEmitter& attached : p->m_Attached)
                total += attached.m_pEmitter->GetParticleCount();
    for (const CZeltParticle* p = layer.m_pNewest; p; p = p->m_pNext)
        for (const CZeltAttachedEmitter& attached : p->m_Attached)
        {
            if (limit < 0)
            {
                drawn += attached.m_pEmitter->Render(-1, randomSubset);
                continue;
            }
            if (total <= 0)
                continue;
            // Each attached emitter gets a share of the limit in proportion to its particle count.
            // Example: limit 100 and total 400 give an emitter with 40 particles a share of 10. A
            // share that rounds to 0 skips the emitter.
            int share = static_cast<int>(int64_t(limit) * attached.m_pEmitter->GetParticleCount() / total);
            if (share != 0)
                drawn += attached.m_pEmitter->Render(share, randomSubset);
        }
    return drawn;
}

int CZeltLayerRenderer::Render(CZeltLayer& layer, int limit, bool randomSubset)
{
    // A limit of 0 draws nothing; a negative limit draws everything.
    if (!layer.m_pNewest || limit == 0)
        return 0;
    // Attached emitters draw first, each layer through its own batch. This layer's batch is
    // created after them, so it starts at the write position they left.
    int drawn = RenderAttached(layer, limit, randomSubset);

    const CZeltLayer& def = layer.Def();
    const CZeltParticleEmitter& emitter = *layer.m_pEmitter;
    const CZeltParticleEmitter& root = emitter.GetRoot();
    CBatch batch(emitter.m_pFile->GetLibrary());
    ZeltGraphics::IDevice& device = batch.Device();

    bool is3D = emitter.Is3D();
    // The flip flags swap the 0 and 1 ends of U and V. For a three-dimensional emitter the V test
    // is inverted, so V runs from 1 at the start unless m_bFlipV is set.
    float uA = def.m_bFlipU ? 1.0f : 0.0f, uB = 1 - uA;
    float vA = def.m_bFlipV != is3D ? 1.0f : 0.0f, vB = 1 - vA;
    const CZeltShape* shape = def.m_pShape;
    // Without a shape, or with a shape that has no frames, quads use a 64 by 64 frame scaled by
    // the particle size.
    float frameWidth = 64, frameHeight = 64;
    if (shape && !shape->m_Frames.empty())
    {
        frameWidth = shape->m_Frames[0].m_fWidth;
        frameHeight = shape->m_Frames[0].m_fHeight;
    }
    float pivotX = def.m_Pivot[0], pivotY = def.m_Pivot[1];
    // Billboard quads take their axes from the layer's m_Billboard instead of a flat rotation in
    // the x-y plane.
    bool billboard3D = is3D && (layer.m_bOwnOrientation || def.m_nOrientationMode == 1);

    device.SetBlend(false, true);
    device.SetBlendFunc(def.m_bSourceAlpha ? ZeltGraphics::BLEND_SRC_ALPHA : ZeltGraphics::BLEND_ONE,
                        def.m_bAdditive ? ZeltGraphics::BLEND_ONE : ZeltGraphics::BLEND_INV_SRC_ALPHA);

    bool swapped = device.UsesSwappedRedBlue();
    const float* multiplier = emitter.GetColorMultiplierValues();
    const float* emitterPosition = emitter.GetPosition();
    float scale = emitter.GetScale();
    CZeltParticleEmitter::CVector3 offsetVector = root.GetOffsetVector();
    const float offset[3] = {offsetVector.x, offsetVector.y, offsetVector.z};
    bool transform = !root.HasIdentityTransform();
    const float(*matrix)[4] = root.GetTransform();
    float attach = def.m_fAttachFactor;

    // Additive layers ignore m_bDrawNewestFirst and always draw from the oldest towards the
    // newest.
    bool newestFirst = !def.m_bAdditive && def.m_bDrawNewestFirst;
    int live = layer.m_nLiveCount;
    // With a limit (and no random share) the candidates are the `limit` newest particles in
    // either order: oldest first starts at the limit-th newest.
    CZeltParticle* first = newestFirst ? layer.m_pNewest : layer.m_pOldest;
    // Example: with limit 3 and 10 particles, first steps twice from the newest to the third
    // newest. The walk along m_pPrev then draws the third, second and first newest.
    if (!newestFirst && limit > 0 && !randomSubset)
    {
        first = layer.m_pNewest;
        for (int i = 1; i < limit && first->m_pNext; ++i)
            first = first->m_pNext;
    }
    int visits = 0;
    // -1 matches no 32-bit frame number, so the first drawn particle always sets a texture.
    int64_t textureFrame = -1; // none yet
    for (CZeltParticle* p = first; p; p = newestFirst ? p->m_pNext : p->m_pPrev)
    {
        if (limit > 0 && !randomSubset && visits >= limit)
            break;
        ++visits;
        // In random mode each particle is kept when Next() % live < limit. Example: live 200 and
        // limit 50 keep about a quarter of the particles. Visits are not capped in this mode, and
        // with limit at or above live every particle is a candidate.
        if (limit > 0 && randomSubset && limit < live && ZeltRandom::Next() % uint32_t(live) >= uint32_t(limit))
            continue;
        // The negated test also skips an opacity that is not a number.
        if (!(p->m_fOpacity > MIN_OPACITY) || !p->m_bAlive)
            continue;

        // A new frame needs a new texture, so the pending quads are drawn first with the old one.
        // Consecutive particles on the same frame share one draw.
        if (int64_t(p->m_nFrame) != textureFrame)
        {
            batch.Flush();
            textureFrame = p->m_nFrame;
            ZeltGraphics::ITexture* texture = nullptr;
            // With no shape, or a frame index past the shape's frames, the quad draws with a null
            // texture.
            if (shape && p->m_nFrame < shape->m_Frames.size())
                texture = shape->m_Frames[p->m_nFrame].m_pTexture.get();
            device.SetTexture(0, texture);
        }

        float color[4];
        float k = p->m_fTintBlend;
        for (int c = 0; c < 4; ++c)
        {
            // The colour is mixed towards the tint by m_fTintBlend, and exactly 0 or 1 takes one
            // colour unchanged. Example: k 0.25, colour 1 and tint 0 give 0.75.
            float mixed = k == 0 ? p->m_Color[c] : k == 1 ? p->m_Tint[c] : (1 - k) * p->m_Color[c] + k * p->m_Tint[c];
            color[c] = mixed * multiplier[c];
        }
        // Opacity scales only the alpha channel.
        color[3] *= p->m_fOpacity;
        uint32_t packed = PackColor(color, swapped);

        float at[3];
        for (int c = 0; c < 3; ++c)
        {
            float attached = emitterPosition[c] + p->m_Offset[c];
            // m_fAttachFactor blends the particle's own position with one that follows the
            // emitter. 0 keeps the particle's position; 1 places it at its birth offset from the
            // current emitter position. Example: factor 0.5, position 10, emitter 4 and offset 2
            // give 8.
            at[c] = attach == 0 ? p->m_Position[c]
                    : attach == 1 ? attached
                                  : p->m_Position[c] + attach * (attached - p->m_Position[c]);
        }
        float w = p->m_fSize * frameWidth, h = p->m_fSize * frameHeight;
        float u[3], v[3];
        if (!billboard3D)
        {
            // For flat quads, u and v are the width and height axes rotated by the particle angle
            // in the x-y plane.
            float ca = std::cos(p->m_fAngle), sa = std::sin(p->m_fAngle);
            u[0] = w * ca, u[1] = w * sa, u[2] = 0;
            v[0] = -h * sa, v[1] = h * ca, v[2] = 0;
        }
        else
        {
            const float(*b)[3] = layer.m_Billboard;
            // A zero angle skips the rotation; otherwise both billboard axes turn about the third
            // axis.
            if (p->m_fAngle == 0)
            {
                std::copy(b[0], b[0] + 3, u);
                std::copy(b[1], b[1] + 3, v);
            }
            else
            {
                RotateAbout(b[0], b[2], p->m_fAngle, u);
                RotateAbout(b[1], b[2], p->m_fAngle, v);
            }
            for (int c = 0; c < 3; ++c)
            {
                u[c] *= w;
                v[c] *= h;
            }
        }
        float base[3];
        // Corners sit at base plus or minus u and v, so u and v are half-extents. The pivot shifts
        // the quad in those units. Example: pivot (1, 1) puts the (+, +) corner on the particle
        // position.
        for (int c = 0; c < 3; ++c)
            base[c] = at[c] - pivotX * u[c] - pivotY * v[c];
        if (!billboard3D)
            base[2] = at[2];

        // The corners run (-, -), (+, -), (+, +), (-, +) around the quad, each paired with the
        // matching texture corner.
        const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        const float uvs[4][2] = {{uA, vA}, {uB, vA}, {uB, vB}, {uA, vB}};
        CVertex* out = batch.Next();
        for (int corner = 0; corner < 4; ++corner)
        {
            float xyz[3];
            for (int c = 0; c < 3; ++c)
                xyz[c] = scale * (base[c] + signs[corner][0] * u[c] + signs[corner][1] * v[c]) + offset[c];
            // The root transform applies only to flat quads; three-dimensional billboards are
            // written untransformed.
            if (transform && !billboard3D)
            {
                float t[3];
                for (int r = 0; r < 3; ++r)
                    t[r] = matrix[r][0] * xyz[0] + matrix[r][1] * xyz[1] + matrix[r][2] * xyz[2] + matrix[r][3];
                std::copy(t, t + 3, xyz);
            }
            // The reciprocal w is fixed at 1.
            out[corner] = {xyz[0], xyz[1], xyz[2], 1.0f, packed, uvs[corner][0], uvs[corner][1]};
        }

        if (billboard3D && p->m_pMesh)
        {
            // The mesh's world transform: a rotation about the mesh axis, scaled per axis, placed at
            // the quad's base. The second call puts the identity back.
            float m[3][4];
            const float unit[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            for (int column = 0; column < 3; ++column)
            {
                float rotated[3];
                RotateAbout(unit[column], p->m_MeshAxis, p->m_fMeshAngle, rotated);
                // Example: a particle mesh scale of 2 and a mesh axis scale of 0.5 give that
                // column a length of 1.
                float s = p->m_fMeshScale * p->m_pMesh->m_Scale[column];
                for (int r = 0; r < 3; ++r)
                    m[r][column] = rotated[r] * s;
            }
            for (int r = 0; r < 3; ++r)
                m[r][3] = base[r];
            device.SetTransform(m);
            const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
            device.SetTransform(identity);
        }
        // Added may flush and restart at the beginning of the buffer, so the quad just written is
        // drawn before its scratch slot is reused.
        batch.Added();
        ++drawn;
    }
    // Draws any quads still pending; the batch's destructor then stores the write position for the
    // next render.
    batch.Flush();
    return drawn;
}

} // namespace ZeltParticles
