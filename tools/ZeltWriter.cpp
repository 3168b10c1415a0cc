/*
 * Builds a particle effect file as one byte string. COut appends little-endian integers, raw float
 * bits and length-prefixed strings to its buffer. Write emits the sections in a fixed order:
 * header, images, materials, geometry objects, mesh references, shapes, emitters, and a zero tail.
 * Emitter and Layer call each other, because a layer carries sub-emitters, so the nesting goes as
 * deep as the data does.
 */
#include "tools/ZeltWriter.h"

#include <cstring>

namespace ZeltWrite
{

namespace
{

// Accumulates the output in m_Bytes with the low byte first; U16(0x1234) appends 0x34 and then
// 0x12.
class COut
{
public:
    void U8(uint8_t value) { m_Bytes.push_back(static_cast<char>(value)); }
    void U16(uint16_t value)
    {
        U8(static_cast<uint8_t>(value));
        U8(static_cast<uint8_t>(value >> 8));
    }
    void U32(uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            U8(static_cast<uint8_t>(value >> shift));
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void F32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        U32(bits);
    }
    // A flag takes a full 32-bit word here; only the shape flags in Write use a single byte.
    void Bool(bool value) { U32(value ? 1 : 0); }
    // Lengths below 255 in one byte; then 0xFF and a u16 below 0xFFFE; else 0xFF, 0xFFFF and a u32.
    void String(const std::string& text)
    {
        size_t length = text.size();
        if (length < 255)
            U8(static_cast<uint8_t>(length));
        else if (length < 0xFFFE)
        {
            U8(0xFF);
            U16(static_cast<uint16_t>(length));
        }
        else
        {
            U8(0xFF);
            U16(0xFFFF);
            U32(static_cast<uint32_t>(length));
        }
        m_Bytes += text;
    }
    // Unlike String, the prefix is always a u32 byte count with no short form.
    void Bytes(const std::string& bytes)
    {
        U32(static_cast<uint32_t>(bytes.size()));
        m_Bytes += bytes;
    }
    void Curve(const SCurve& curve)
    {
        U32(static_cast<uint32_t>(curve.m_Keys.size()));
        for (const SKey& key : curve.m_Keys)
        {
            F32(key.m_fTime);
            F32(key.m_fValue);
            // After its time and value, each key is padded with five zero words.
            for (int i = 0; i < 5; ++i)
                U32(0);
        }
        Bool(curve.m_bSmooth);
    }
    // Both bounds are inclusive, so Curves(c, 0, 14) writes 15 curves.
    void Curves(const SCurve* curves, int first, int last)
    {
        for (int c = first; c <= last; ++c)
            Curve(curves[c]);
    }
    void ColorCurve(const SColorCurve& curve)
    {
        U32(static_cast<uint32_t>(curve.m_Keys.size()));
        for (const SColorKey& key : curve.m_Keys)
        {
            F32(key.m_fTime);
            for (float component : key.m_Color)
                F32(component);
        }
        I32(curve.m_nRepeatCount);
        Bool(curve.m_bRandomStart);
    }
    void Emitter(const SEmitter& emitter);
    void Layer(const SLayer& layer);

    std::string m_Bytes;
};

// The curve array is split around other fields: 0..14, then wind, then 15, and later 16..18.
// Together these cover all 19 slots of EMITTER_CURVES.
void COut::Emitter(const SEmitter& emitter)
{
    Curves(emitter.m_Curves, 0, 14);
    F32(emitter.m_Wind[0]);
    F32(emitter.m_Wind[1]);
    Curve(emitter.m_Curves[15]);
    U32(static_cast<uint32_t>(emitter.m_Layers.size()));
    for (const SLayer& layer : emitter.m_Layers)
        Layer(layer);
    String(emitter.m_Name);
    for (float component : emitter.m_Tint)
        F32(component);
    Bool(emitter.m_bEvenlySpaced);
    I32(emitter.m_nParticlesPerPulse);
    Bool(emitter.m_bReverseDirection);
    Bool(emitter.m_bBothDirections);
    I32(emitter.m_nShapeType);
    U32(emitter.m_n3DFlags);
    Curves(emitter.m_Curves, 16, 18);
    U32(emitter.m_nTrigger);
    F32(emitter.m_fTimeOffset);
}

// The layer curves go out in four runs (0..22, 23..25, 26..34 and 35..37), which add up to the 38
// slots of LAYER_CURVES.
void COut::Layer(const SLayer& layer)
{
    Bool(layer.m_bHasShape);
    // The shape ID is present only when the flag is set, so the reader has to test the flag first.
    if (layer.m_bHasShape)
        U32(layer.m_nShapeID);
    String(layer.m_Name);
    Bool(layer.m_bAdditive);
    I32(layer.m_nRotationMode);
    I32(layer.m_nRotationAngle);
    Bool(layer.m_bFlipU);
    Bool(layer.m_bFlipV);
    U32(layer.m_nFlags);
    ColorCurve(layer.m_Color);
    Curves(layer.m_Curves, 0, 22);
    F32(layer.m_fAttachFactor);
    Bool(layer.m_bDrawNewestFirst);
    Curves(layer.m_Curves, 23, 25);
    U32(static_cast<uint32_t>(layer.m_SubEmitters.size()));
    for (const SEmitter& sub : layer.m_SubEmitters)
        Emitter(sub);
    I32(layer.m_nOrientationMode);
    for (float angle : layer.m_Orientation)
        F32(angle);
    Curves(layer.m_Curves, 26, 34);
    U32(static_cast<uint32_t>(layer.m_Meshes.size()));
    for (const SMeshEntry& mesh : layer.m_Meshes)
    {
        U32(mesh.m_nMeshID);
        U32(mesh.m_nWeight);
        F32(mesh.m_fScale);
        Bool(mesh.m_bRandomOrientation);
    }
    Bool(layer.m_bSourceAlpha);
    U32(layer.m_nBurstCount);
    Curves(layer.m_Curves, 35, 37);
    F32(layer.m_Pivot[0]);
    F32(layer.m_Pivot[1]);
}

} // namespace

// The single key sits at time 0 and the curve is not smooth.
SCurve Constant(float value)
{
    SCurve curve;
    curve.m_Keys.push_back({0, value});
    return curve;
}

// Every count below is written before its items, so it is taken from the vector sizes at the
// moment of writing.
std::string Write(const SFile& file)
{
    COut out;
    out.U32(file.m_nMagic);
    out.U32(file.m_nVersion);
    out.U32(static_cast<uint32_t>(file.m_Images.size()));
    for (const SImage& image : file.m_Images)
    {
        out.U32(image.m_nID);
        out.String(image.m_Name);
        out.Bytes(image.m_Bytes);
    }
    out.U32(static_cast<uint32_t>(file.m_Materials.size()));
    for (const SMaterial& material : file.m_Materials)
    {
        for (uint32_t value : material.m_Values)
            out.U32(value);
        // Each of the two maps gets a flag word; its five floats and image ID follow only when
        // that flag is set.
        for (int map = 0; map < 2; ++map)
        {
            out.Bool(material.m_bHasMap[map]);
            if (material.m_bHasMap[map])
            {
                for (float value : material.m_Maps[map].m_Values)
                    out.F32(value);
                out.U32(material.m_Maps[map].m_nImageID);
            }
        }
    }
    out.U32(static_cast<uint32_t>(file.m_Objects.size()));
    for (const SGeomObject& object : file.m_Objects)
    {
        out.U32(object.m_nType);
        out.U32(object.m_nID);
        out.String(object.m_Name);
        for (const auto& row : object.m_Transform)
            for (float value : row)
                out.F32(value);
        // The count is vertices, not floats; 12 floats give a count of 4, and all 12 floats
        // follow.
        out.U32(static_cast<uint32_t>(object.m_Vertices.size() / 3));
        for (float value : object.m_Vertices)
            out.F32(value);
        // The count is faces at three indices each, so 6 indices are counted as 2.
        out.U32(static_cast<uint32_t>(object.m_Faces.size() / 3));
        for (uint32_t index : object.m_Faces)
            out.U32(index);
        out.U32(static_cast<uint32_t>(object.m_Channels.size()));
        for (const SChannel& channel : object.m_Channels)
        {
            // A channel counts UV pairs (floats / 2) and texture faces (indices / 3).
            out.U32(static_cast<uint32_t>(channel.m_UV.size() / 2));
            for (float value : channel.m_UV)
                out.F32(value);
            out.U32(static_cast<uint32_t>(channel.m_Faces.size() / 3));
            for (uint32_t index : channel.m_Faces)
                out.U32(index);
        }
        out.U32(object.m_nMaterialID);
    }
    out.U32(static_cast<uint32_t>(file.m_MeshReferences.size()));
    for (const SMeshReference& reference : file.m_MeshReferences)
    {
        out.U32(reference.m_nID);
        out.U32(reference.m_nObjectID);
        for (float scale : reference.m_Scale)
            out.F32(scale);
    }
    out.U32(static_cast<uint32_t>(file.m_Shapes.size()));
    for (const SShape& shape : file.m_Shapes)
    {
        // A shape puts its frame count before its name and ID, while the frames themselves come
        // after.
        out.U32(static_cast<uint32_t>(shape.m_Frames.size()));
        out.String(shape.m_Name);
        out.U32(shape.m_nID);
        for (const SFrame& frame : shape.m_Frames)
        {
            out.Bytes(frame.m_Bytes);
            out.F32(frame.m_fWidth);
            out.F32(frame.m_fHeight);
        }
        out.U32(shape.m_nLoopCount);
        out.F32(shape.m_fFrameRate);
        // These two flags take one byte each, not the four-byte words that Bool writes.
        out.U8(shape.m_bReverse ? 1 : 0);
        out.U8(shape.m_bPingPong ? 1 : 0);
    }
    out.U32(static_cast<uint32_t>(file.m_Emitters.size()));
    for (const SEmitter& emitter : file.m_Emitters)
        out.Emitter(emitter);
    // The trailing word and the three groups of four values the reader skips.
    for (int i = 0; i < 13; ++i)
        out.U32(0);
    return out.m_Bytes;
}

} // namespace ZeltWrite
