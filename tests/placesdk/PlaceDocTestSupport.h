#pragma once
// Fixtures of the place-document tests: a document with the plain factory and a sprite library,
// its stored bytes and a read back from bytes, and a raw writer of place streams in any of the
// older forms (each block a function with the versions and values a test wants), so that the
// version rules and the failures of the reader are tested on byte streams built here.

#include "PlaceTestSupport.h"

#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceFormat.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlainPlaceFactory.h"
#include "tests/animsdk/SprTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace PlaceTest
{

using SprTest::Bytes;
using SprTest::CRawWriter;

// A document of the plain factory with a sprite library of its own.
struct SDocument
{
    SDocument() : m_Library(&m_Document), m_Document(&m_Factory, nullptr) { m_Document.SetSpriteLib(&m_Library); }

    // The sprite `name` of a new entry `file` with `frames` frames (an AnimSDK sprite kept here).
    SprSDK::CSprSprite* AddSprite(const char* file, const char* name, int frames)
    {
        SprSDK::CSprSpriteFile* entry = m_Library.FindSpriteFile(file);
        if (!entry)
            entry = m_Library.AddSpriteFile(file);
        SprSDK::CSprSprite* sprite = m_Library.CreateSprite(entry);
        sprite->m_Name = name;
        entry->AddSprite(sprite);
        m_AnimSprites.emplace_back(std::make_unique<AnimSDK::CAnimSprite>(nullptr));
        AnimSDK::CAnimSprite& anim = *m_AnimSprites.back();
        anim.m_Name = name;
        for (int i = 0; i < frames; ++i)
            anim.m_Frames.emplace_back(&anim);
        sprite->m_pAnimSprite = &anim;
        return sprite;
    }

    Bytes Write()
    {
        Engine::CMemoryFile file;
        Engine::CArchive archive(file, true);
        m_Document.Serialize(archive);
        return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetSize());
    }
    // Reads the bytes into the cleared document; true when every byte was read.
    bool Read(const Bytes& bytes)
    {
        m_Document.Clear();
        SprTest::CByteStream stream(bytes);
        Engine::CArchive archive(stream.File(), false);
        m_Document.Serialize(archive);
        return stream.File().Tell() == stream.File().GetSize();
    }

    PlaceSDK::CPlainPlaceFactory m_Factory;
    std::vector<std::unique_ptr<AnimSDK::CAnimSprite>> m_AnimSprites;
    SprSDK::CSprSpriteLib m_Library;
    PlaceSDK::CPlaceDoc m_Document;
};

// The message of what reading the bytes into a fresh document throws.
inline std::string ReadError(const Bytes& bytes)
{
    SDocument document;
    return ThrownMessage([&] { document.Read(bytes); });
}

// -------------------------------------------------------------------------------------------------
// Raw streams

typedef std::function<void(CRawWriter&)> CPart;

// Transform record values of a raw object.
struct SRawRect
{
    float m_Size[3] = {40, 20, 0};
    float m_Position[3] = {100, 50, 0};
    float m_Pivot[3] = {0.5f, 0.5f, 0};
    float m_Axis[3] = {0, 0, 1};
    float m_fAngle = 0;
    float m_Scale[3] = {1, 1, 1};
    float m_Orientation[4] = {1, 0, 0, 0};
};

// An object body with every field a test may vary.
struct SRawObject
{
    uint32_t m_nKind = PlaceSDK::KIND_POINT;
    uint32_t m_nChunkID = PlaceSDK::OBJECT_CHUNK_ID;
    uint32_t m_nVersion = PlaceSDK::OBJECT_CHUNK_VERSION;
    std::string m_Name = "object";
    uint32_t m_nID = 10;
    SRawRect m_Rect;
    uint32_t m_nFlags = 0;
    uint32_t m_nColor = 0x80402010;
    uint32_t m_nParentID = 0;
    // The mask wrapper's version (below 0x100: a payload of four bytes skipped by its size), the
    // inner chunk's id and version, and the mask written into it (none when empty).
    uint32_t m_nWrapperVersion = PlaceSDK::MASK_WRAPPER_CHUNK_VERSION;
    uint32_t m_nMaskChunkID = PlaceSDK::MASK_CHUNK_ID;
    uint32_t m_nMaskVersion = PlaceSDK::MASK_CHUNK_VERSION;
    CPart m_Mask;
    // The kind's blocks after the body.
    CPart m_Blocks;
};

inline void WriteVector(CRawWriter& writer, const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        writer.Float(values[i]);
}

// The transform record in the form of document format version v.
inline void WriteRawRect(CRawWriter& writer, const SRawRect& rect, uint32_t v)
{
    if (v > 0x1011)
    {
        WriteVector(writer, rect.m_Size, 3);
        WriteVector(writer, rect.m_Position, 3);
        WriteVector(writer, rect.m_Pivot, 3);
    }
    else
    {
        writer.Int(static_cast<int32_t>(rect.m_Size[0]));
        writer.Int(static_cast<int32_t>(rect.m_Size[1]));
        WriteVector(writer, rect.m_Position, 2);
        WriteVector(writer, rect.m_Pivot, 2);
    }
    if (v > 0x1020)
        WriteVector(writer, rect.m_Axis, 3);
    writer.Float(rect.m_fAngle);
    if (v >= 0x1029)
        WriteVector(writer, rect.m_Scale, 3);
    if (v >= 0x102E)
        WriteVector(writer, rect.m_Orientation, 4);
}

inline void WriteEmptyValues(CRawWriter& writer)
{
    writer.ChunkHeader(0xCDCD, 0x101);
    writer.DWord(0);
}

// A kind code and an object of document format version v.
inline void WriteRawObject(CRawWriter& writer, const SRawObject& object, uint32_t v)
{
    writer.DWord(object.m_nKind);
    writer.ChunkHeader(object.m_nChunkID, object.m_nVersion);
    writer.String(object.m_Name.c_str());
    writer.DWord(object.m_nID);
    WriteRawRect(writer, object.m_Rect, v);
    writer.DWord(object.m_nFlags);
    if (object.m_nVersion >= 0x102)
        writer.DWord(object.m_nColor);
    if (object.m_nVersion >= 0x104)
        writer.DWord(object.m_nParentID);
    if (object.m_nWrapperVersion < 0x100)
    {
        writer.ChunkHeader(0, object.m_nWrapperVersion, 4);
        writer.DWord(0xDEADBEEF);
    }
    else
    {
        writer.ChunkHeader(0, object.m_nWrapperVersion);
        writer.ChunkHeader(object.m_nMaskChunkID, object.m_nMaskVersion, 0);
        if (object.m_nKind != PlaceSDK::KIND_SPLINE)
        {
            writer.Raw(std::vector<uint8_t>{uint8_t(object.m_Mask ? 1 : 0)});
            if (object.m_Mask)
                object.m_Mask(writer);
        }
    }
    WriteEmptyValues(writer);
    if (object.m_Blocks)
        object.m_Blocks(writer);
}

// A spline chunk of `version` holding the knots (x, y, z of the position; handles equal to it;
// the given modes).
struct SRawKnot
{
    float m_Position[3];
    float m_In[3];
    uint32_t m_nInMode = 0;
    uint32_t m_nOutMode = 0;
};
inline void WriteRawSpline(CRawWriter& writer, const std::vector<SRawKnot>& knots, bool closed, uint32_t version = 0x102)
{
    writer.ChunkHeader(PlaceSDK::SPLINE_CHUNK_ID, version);
    writer.DWord(static_cast<uint32_t>(knots.size()));
    writer.Bool(closed);
    writer.ChunkHeader(0x100, 1, 0);
    const int components = version <= 0x101 ? 2 : 3;
    for (const SRawKnot& knot : knots)
    {
        WriteVector(writer, knot.m_In, components);
        WriteVector(writer, knot.m_In, components);
        WriteVector(writer, knot.m_Position, components);
        writer.DWord(knot.m_nInMode);
        writer.DWord(knot.m_nOutMode);
    }
}

// A layer chunk of `version` with its objects.
struct SRawLayer
{
    uint32_t m_nChunkID = PlaceSDK::LAYER_CHUNK_ID;
    uint32_t m_nVersion = PlaceSDK::LAYER_CHUNK_VERSION;
    uint32_t m_nID = 1;
    std::string m_Name = "layer";
    std::vector<SRawObject> m_Objects;
};
inline void WriteRawLayer(CRawWriter& writer, const SRawLayer& layer, uint32_t v)
{
    writer.ChunkHeader(layer.m_nChunkID, layer.m_nVersion);
    if (layer.m_nVersion >= 0x102)
        writer.DWord(layer.m_nID);
    writer.String(layer.m_Name.c_str());
    writer.Bool(true);
    writer.Bool(false);
    writer.DWord(4);
    writer.DWord(0);
    writer.ChunkHeader(0, 1);
    writer.DWord(0);
    WriteEmptyValues(writer);
    writer.DWord(static_cast<uint32_t>(layer.m_Objects.size()));
    for (const SRawObject& object : layer.m_Objects)
        WriteRawObject(writer, object, v);
}

// A whole document; every part can be replaced.
struct SRawDocument
{
    uint32_t m_nMagic = PlaceSDK::DOCUMENT_MAGIC;
    uint32_t m_nHeaderVersion = 0x1030;
    uint32_t m_nChunkID = PlaceSDK::DOCUMENT_MAGIC;
    uint32_t m_nFormatVersion = 0x1030;
    uint32_t m_nDisplayID = PlaceSDK::DISPLAY_CHUNK_ID;
    // The view: chunk id and version, and the camera ID.
    uint32_t m_nViewID = PlaceSDK::VIEW_CHUNK_ID;
    uint32_t m_nViewVersion = PlaceSDK::VIEW_CHUNK_VERSION;
    uint32_t m_nCameraID = 0;
    // The Zelt library (written when the format version is above 0x1010).
    CPart m_Zelt;
    std::vector<SRawLayer> m_Layers;
    uint32_t m_nSnapID = PlaceSDK::SNAP_CHUNK_ID;
    uint32_t m_nSnapVersion = PlaceSDK::SNAP_CHUNK_VERSION;
    CPart m_Rulers;
    // Written when the header version is 0x1025 or above.
    std::vector<std::string> m_Strings = {"first", "second"};

    Bytes Build() const
    {
        CRawWriter writer;
        writer.DWord(m_nMagic);
        writer.DWord(m_nHeaderVersion);
        writer.ChunkHeader(m_nChunkID, m_nFormatVersion);
        writer.DWord(100000);
        writer.ChunkHeader(m_nDisplayID, 0x110);
        writer.Float(0.5f);
        writer.DWord(0x123456);
        writer.DWord(0x654321);
        WriteView(writer);
        if (m_nFormatVersion > 0x1010)
        {
            if (m_Zelt)
                m_Zelt(writer);
            else
                WriteZelt(writer, {}, {});
        }
        writer.ChunkHeader(0xC0C0, 0x1002);
        writer.DWord(0);
        WriteEmptyValues(writer);
        writer.ChunkHeader(0x9090, 0x1002);
        writer.DWord(0);
        writer.DWord(static_cast<uint32_t>(m_Layers.size()));
        for (const SRawLayer& layer : m_Layers)
            WriteRawLayer(writer, layer, m_nFormatVersion);
        writer.ChunkHeader(m_nSnapID, m_nSnapVersion);
        writer.Int(7);
        if (m_nSnapVersion >= 0x102)
            writer.DWord(0x5A);
        else
            writer.Raw(std::vector<uint8_t>{0, 1, 0, 1});
        for (int32_t value : {1, 2, 3, 4})
            writer.Int(value);
        if (m_Rulers)
            m_Rulers(writer);
        else
            writer.DWord(0);
        if (static_cast<int32_t>(m_nHeaderVersion) >= 0x1025)
        {
            writer.DWord(static_cast<uint32_t>(m_Strings.size()));
            for (const std::string& text : m_Strings)
                writer.String(text.c_str());
        }
        return writer.Take();
    }

    void WriteView(CRawWriter& writer) const
    {
        writer.ChunkHeader(m_nViewID, m_nViewVersion);
        if (m_nViewVersion < 0x102)
            writer.DWord(0xAAAA5555);
        writer.Int(3);
        writer.Int(4);
        writer.Int(5);
        writer.DWord(0x4010);
        writer.DWord(0);
        for (int32_t value : {6, 7, 8, 9})
            writer.Int(value);
        if (m_nViewVersion < 0x102)
        {
            writer.DWord(0x11111111);
            writer.DWord(0x22222222);
            return;
        }
        for (float value : {1.0f, 2.0f, 3.0f, 0.5f, 50.0f, 0.0f, 0.0f, 0.0f, 1.0f})
            writer.Float(value);
        writer.DWord(m_nCameraID);
    }

    // A Zelt library chunk with an emitter table of (ID, file, emitter) and the file names.
    struct SEntry
    {
        uint32_t m_nID;
        std::string m_File;
        std::string m_Emitter;
    };
    static void WriteZelt(CRawWriter& writer, const std::vector<SEntry>& entries, const std::vector<std::string>& files,
                          uint32_t id = PlaceSDK::ZELT_LIBRARY_CHUNK_ID)
    {
        writer.ChunkHeader(id, 0x101);
        writer.DWord(0);
        writer.DWord(static_cast<uint32_t>(entries.size()));
        for (const SEntry& entry : entries)
        {
            writer.DWord(entry.m_nID);
            writer.String(entry.m_File.c_str());
            writer.String(entry.m_Emitter.c_str());
        }
        writer.ChunkHeader(0x1A09, 0x101, 3);
        writer.Raw("xyz", 3);
        writer.DWord(static_cast<uint32_t>(files.size()));
        for (const std::string& file : files)
            writer.String(file.c_str());
    }
};

// A document of one layer holding the objects.
inline SRawDocument OneLayer(std::vector<SRawObject> objects, uint32_t formatVersion = 0x1030)
{
    SRawDocument document;
    document.m_nFormatVersion = formatVersion;
    document.m_Layers.resize(1);
    document.m_Layers[0].m_Objects = std::move(objects);
    return document;
}

} // namespace PlaceTest
