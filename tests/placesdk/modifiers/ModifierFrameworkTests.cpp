// Modifiers inside a place document: written and read back in order under their full class names,
// the names and chunks the reader refuses, sprite references resolved and cleared, and the mesh a
// mesh object keeps after the modifiers are applied in order.
#include "ModifierTestSupport.h"

#include "engine/reflection/TypeRegistry.h"
#include "placesdk/PlaceException.h"
#include "placesdk/modifiers/EditableMeshModifier.h"
#include "placesdk/modifiers/HotelFlagModifier.h"
#include "placesdk/modifiers/MeshMorphModifier.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using namespace PlaceSDK;
using ModifierTest::Bytes;
using ModifierTest::SMeshDocument;
using PlaceTest::ThrownMessage;

// A mesh object with a morph (one target of two vertices), an editable mesh (one triangle) and a
// flag, each with a sprite.
struct SThreeModifiers : SMeshDocument
{
    SThreeModifiers()
    {
        m_pSprite = AddPieceSprite("piece", 8, 4, 2, 0, 6, 2);
        m_pMorph = AddModifier<CPlaceMeshMorphModifier>();
        m_pMorph->GetVertices().resize(2);
        m_pMorph->GetIndices() = {0, 1, 0};
        m_pMorph->SetSprite(m_pSprite);
        CPlaceMeshMorphModifier::CMorphTarget* target = m_pMorph->AddTarget();
        target->m_fWeight = 0.5f;
        target->AllocatePositions();
        target->m_Positions[1] = Engine::Geometry::CVector3(1, 2, 3);

        m_pEditable = AddModifier<CPlaceEditableMeshModifier>();
        m_pEditable->GetVertices().resize(3);
        m_pEditable->GetVertices()[2].x = 7.0f;
        m_pEditable->GetIndices() = {2, 1, 0};
        m_pEditable->SetSprite(m_pSprite);

        m_pFlag = AddModifier<CPlaceMeshHotelFlagModifier>();
        m_pFlag->SetSegments(Engine::Geometry::CPoint(3, 2));
        m_pFlag->SetSprite(m_pSprite);
    }
    SprSDK::CSprSprite* m_pSprite;
    CPlaceMeshMorphModifier* m_pMorph;
    CPlaceEditableMeshModifier* m_pEditable;
    CPlaceMeshHotelFlagModifier* m_pFlag;
};

Bytes::const_iterator Find(const Bytes& bytes, const std::string& text)
{
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end(),
                       [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
}

bool Contains(const Bytes& bytes, const std::string& text)
{
    return Find(bytes, text) != bytes.end();
}

TEST(ModifierFramework, DocumentRoundTripKeepsOrderAndFields)
{
    SThreeModifiers source;
    const Bytes bytes = source.Write();
    for (const char* name : {"PlaceSDK::CPlaceMeshMorphModifier", "PlaceSDK::CPlaceEditableMeshModifier",
                             "PlaceSDK::CPlaceMeshHotelFlagModifier"})
        EXPECT_TRUE(Contains(bytes, name)) << name;

    SMeshDocument target;
    ASSERT_TRUE(target.Read(bytes));
    const std::vector<CPlaceBaseMeshModifier*>& modifiers = target.Mesh()->GetModifiers();
    ASSERT_EQ(modifiers.size(), 3u);
    auto* morph = dynamic_cast<CPlaceMeshMorphModifier*>(modifiers[0]);
    auto* editable = dynamic_cast<CPlaceEditableMeshModifier*>(modifiers[1]);
    auto* flag = dynamic_cast<CPlaceMeshHotelFlagModifier*>(modifiers[2]);
    ASSERT_TRUE(morph && editable && flag);
    EXPECT_EQ(morph->GetMeshObject(), target.Mesh());
    EXPECT_EQ(morph->GetIndices(), (std::vector<uint16_t>{0, 1, 0}));
    ASSERT_EQ(morph->GetTargets().size(), 1u);
    EXPECT_EQ(morph->GetTargets()[0]->m_fWeight, 0.5f);
    EXPECT_EQ(morph->GetTargets()[0]->m_Positions[1].z, 3.0f);
    EXPECT_EQ(editable->GetIndices(), (std::vector<uint16_t>{2, 1, 0}));
    EXPECT_EQ(editable->GetVertices()[2].x, 7.0f);
    EXPECT_EQ(flag->GetSegments(), Engine::Geometry::CPoint(3, 2));
    for (const SprSDK::CSprSprite* sprite : {morph->GetSprite(), editable->GetSprite(), flag->GetSprite()})
    {
        ASSERT_NE(sprite, nullptr);
        EXPECT_STREQ(sprite->GetName().GetString(), "piece");
    }

    // The load-time passes: the last modifier's mesh stays; morph then editable shows the editable.
    target.m_Document.SetupMeshObjects();
    target.Mesh()->ApplyModifiers(0.0, 0.0);
    EXPECT_EQ(target.Mesh()->GetMesh().m_Vertices.size(), 12u);
    target.m_Factory.RemoveModifier(target.Mesh(), flag);
    delete flag;
    target.Mesh()->ApplyModifiers(0.0, 0.0);
    const SPlaceMesh& mesh = target.Mesh()->GetMesh();
    EXPECT_EQ(mesh.m_Indices, (std::vector<uint16_t>{2, 1, 0}));
    ASSERT_EQ(mesh.m_Vertices.size(), 3u);
    EXPECT_EQ(mesh.m_Vertices[2].x, 7.0f);
}

TEST(ModifierFramework, SpriteReferencesResolvedAndCleared)
{
    SThreeModifiers document;
    // A removal visitor clears every modifier's reference.
    SprSDK::CSprSpritesRemoveSpriteVisitor remove(document.m_pSprite);
    document.m_Document.EnumSprites(remove);
    EXPECT_EQ(document.m_pMorph->GetSprite(), nullptr);
    EXPECT_EQ(document.m_pEditable->GetSprite(), nullptr);
    EXPECT_EQ(document.m_pFlag->GetSprite(), nullptr);

    // An ID the document does not know gives no sprite and no error.
    SprTest::CRawWriter writer;
    writer.ChunkHeader(CPlaceMeshHotelFlagModifier::CHUNK_ID, 256);
    writer.DWord(77);
    for (int i = 0; i < 8; ++i)
        writer.DWord(0);
    CPlaceMeshHotelFlagModifier flag(document.Mesh());
    flag.SetSprite(document.m_pSprite);
    EXPECT_TRUE(ModifierTest::ReadModifier(flag, writer.Take()));
    EXPECT_EQ(flag.GetSprite(), nullptr);
}

// The document bytes with the first occurrence of `from` replaced by `to` (same length).
Bytes Replace(Bytes bytes, const std::string& from, const std::string& to)
{
    const auto at = bytes.begin() + (Find(bytes, from) - bytes.begin());
    EXPECT_NE(at, bytes.end());
    if (at != bytes.end())
        std::copy(to.begin(), to.end(), at);
    return bytes;
}

// The bytes with the first byte of the chunk id `id` (as written, little-endian) changed.
Bytes SpoilChunkID(Bytes bytes, uint32_t id)
{
    const uint8_t pattern[4] = {uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)};
    auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 4);
    EXPECT_NE(at, bytes.end());
    if (at != bytes.end())
        *at ^= 1;
    return bytes;
}

TEST(ModifierFramework, RefusedNamesAndChunksLeaveNothingBehind)
{
    SThreeModifiers source;
    const Bytes bytes = source.Write();

    EXPECT_EQ(PlaceTest::ReadError(Replace(bytes, "CPlaceMeshMorphModifier", "CPlaceMeshMarphModifier")),
              "Can't find modifier by type name 'PlaceSDK::CPlaceMeshMarphModifier'");

    const Bytes wrongMorph = SpoilChunkID(bytes, CPlaceMeshMorphModifier::CHUNK_ID);
    EXPECT_EQ(ThrownMessage<CPlaceException>([&] {
                  SMeshDocument document;
                  document.Read(wrongMorph);
              }),
              "Unable to deserialize morph modifier");

    EXPECT_EQ(ThrownMessage<CPlaceException>([&] {
                  SMeshDocument document;
                  document.Read(SpoilChunkID(bytes, CPlaceMeshMorphModifier::TARGET_CHUNK_ID));
              }),
              "Unable to deserialize morph modifier");
    EXPECT_EQ(PlaceTest::ReadError(SpoilChunkID(bytes, CPlaceEditableMeshModifier::CHUNK_ID)), "Can't read modifier chunk");
    EXPECT_EQ(PlaceTest::ReadError(SpoilChunkID(bytes, CPlaceMeshHotelFlagModifier::CHUNK_ID)), "Can't read modifier chunk");
}

TEST(ModifierFramework, ARegisteredClassThatIsNoModifierIsRefused)
{
    // A registered wrapper class is found by name but is no mesh modifier: nothing is created.
    ASSERT_NE(Engine::Reflection::GetTypeRegistry().FindTypeByName("CAniSpriteObject"), nullptr);
    int thrown = 0;
    try
    {
        SMeshDocument document;
        Engine::Reflection::CValueList arguments;
        arguments.push_back(Engine::Reflection::CValue(document.Mesh()));
        Engine::Reflection::GetTypeRegistry().FindTypeByName("CAniSpriteObject")->CreateObject<CPlaceBaseMeshModifier>(arguments);
    }
    catch (int code)
    {
        thrown = code;
    }
    EXPECT_EQ(thrown, 1);
    const int wrappers = PlaceTest::CSpriteWrapper::s_nAlive;

    // In a document: the byte-prefixed name of the first modifier shortened to that class's name;
    // reading stops at it with the same failure value, and no wrapper is made.
    SThreeModifiers source;
    Bytes bytes = source.Write();
    const std::string name = "PlaceSDK::CPlaceMeshMorphModifier";
    const auto at = bytes.begin() + (Find(bytes, name) - bytes.begin());
    ASSERT_NE(at, bytes.end());
    ASSERT_EQ(*(at - 1), name.size());
    *(at - 1) = 16;
    const std::string other = "CAniSpriteObject";
    std::copy(other.begin(), other.end(), at);
    thrown = 0;
    try
    {
        PlaceTest::SDocument document;
        document.Read(bytes);
    }
    catch (int code)
    {
        thrown = code;
    }
    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(PlaceTest::CSpriteWrapper::s_nAlive, wrappers);
}

} // namespace
