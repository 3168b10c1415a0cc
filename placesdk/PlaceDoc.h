#pragma once
// Place documents: the layout of one screen or scene. A document holds its layers of objects, the
// sprite library they draw from, the Zelt library of the particle files they emit from, custom
// property declarations and values, and editor state (view, snap settings, rulers, a display
// record and a string list that are stored only). Every element is made through the document's
// file factory. Layers, objects and emitters carry IDs from a counter of the document; a read keeps
// the IDs of the file, and the counter continues above the largest.
//
// Stored form (little-endian): u32 magic 'plca' (not checked), u32 header version (at most
// 0x1030), then chunk 'plca' whose version is the document format version: u32 100000, the display
// record chunk 0xEBACB (f32, two u32 colours), the view chunk (PlaceEditorState.h), the Zelt library
// chunk (format versions above 0x1010, ZeltLibrary.h), the custom property declarations and the
// document's values, the sprite library (version 0x1003), u32 layer count and the layer chunks
// (PlaceLayer.h), the snap chunk, and from header version 0x1025 on u32 count and that many
// strings. The writer writes versions 0x1030 throughout.

#include "engine/core/Matrix.h"
#include "engine/core/String.h"
#include "placesdk/CustomDocProperty.h"
#include "placesdk/CustomPropertyValues.h"
#include "placesdk/PlaceEditorState.h"
#include "placesdk/PropertyContainer.h"
#include "placesdk/SprSpriteLib.h"
#include "placesdk/UserDataProvider.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Engine
{
class CArchive;
class CRandom;
namespace Reflection
{
class CTypeRegistry;
}
} // namespace Engine

namespace PlaceSDK
{

class CPlaceFileFactory;
class CPlaceLayer;
class CPlaceObject;
class CZeltLibrary;

// The display record: kept and written back.
struct SPlaceDisplayRecord
{
    float m_fValue = 0.75f;
    uint32_t m_nColor1 = 0xFFFFFF;
    uint32_t m_nColor2 = 0x808080;
};

class CPlaceDoc : public SprSDK::CSpriteLibDoc,
                  public IPlaceCustomPropertyValuesContainer,
                  public SprSDK::ISprSpritesContainer,
                  public CUserDataProvider
{
public:
    // The factory and the Zelt library stay the caller's; without a library the document keeps a
    // plain one of its own. The sprite library is set with SetSpriteLib.
    CPlaceDoc(CPlaceFileFactory* factory, CZeltLibrary* zeltLibrary);
    // Clear.
    ~CPlaceDoc() override;

    // Handed to the factory.
    void ReportError(const char* text) override;
    // Each layer's top-level objects' references (groups recurse).
    void EnumSprites(SprSDK::CSprSpriteVisitor& visitor) override;
    // "(Layer: '%s', Object: '%s')" for every object holding the sprite, in visiting order,
    // separated by one space; the empty text for an unused sprite.
    Engine::CString DescribeSpriteUsers(const SprSDK::CSprSprite* sprite) override;
    // Each layer's values, then its objects' (groups recurse); not the document's own.
    void EnumPropertyContainers(IPlaceCustomPropertyVisitor& visitor) override;

    // Reads the whole document into this cleared document, or writes it. Failures are
    // PlaceSDK::CPlaceException or Engine::CException with the messages of the blocks; the document
    // then holds what was read.
    void Serialize(Engine::CArchive& archive);
    void SerializeDisplayRecord(Engine::CArchive& archive);
    void SerializeStringList(Engine::CArchive& archive);

    // Destroys every layer (first first) with its objects, and the document's values and
    // declarations.
    void Clear();
    void RemoveFirstLayer();

    // Makes an object of a kind code through the factory and stores the kind on it; a code outside
    // 1..8 throws PlaceSDK::CPlaceException naming it.
    CPlaceObject* CreateObjectOfKind(int32_t kind);
    // Reads a kind code and the object of that kind.
    CPlaceObject* ReadObject(Engine::CArchive& archive, uint32_t version);
    // The kind code and the object's blocks.
    static void WriteObject(Engine::CArchive& archive, CPlaceObject& object);

    // A new layer from the factory, inserted at the index (negative: at the end).
    CPlaceLayer* AddLayer(int index = -1);
    int GetLayerCount() const { return static_cast<int>(m_Layers.size()); }
    CPlaceLayer* GetLayer(int index) const { return m_Layers[size_t(index)]; }
    const std::vector<CPlaceLayer*>& GetLayers() const { return m_Layers; }
    // The position of the layer, -1 when absent.
    int IndexOfLayer(const CPlaceLayer* layer) const;
    // The first layer whose name equals ignoring case, or null.
    CPlaceLayer* FindLayer(const char* name) const;

    // ID lookups, filled while reading: none for 0; PlaceSDK::CPlaceException "Can't find object by
    // ID : '%d'" / "Can't find layer by ID : '%d'" for an ID not held.
    CPlaceObject* GetObjectByID(uint32_t id) const;
    CPlaceLayer* GetLayerByID(uint32_t id) const;
    // After the scene: every object's ResolveReferences, then both maps emptied.
    void ResolveAfterScene();
    // Invalidate on the modifiers of every mesh object.
    void SetupMeshObjects();
    // The emitter table of the Zelt library rebuilt from the Zelt objects that have an emitter.
    void RebuildZeltEmitterTable();

    // A new element ID, above every ID given or read so far; NoteID makes the counter continue
    // above an ID read from a file. Once the counter has reached the largest ID, the lowest ID no
    // layer, object or emitter of the document holds is given.
    uint32_t AllocateID();
    void NoteID(uint32_t id);
    // Entries of the ID maps while reading.
    void MapObjectID(uint32_t id, CPlaceObject* object) { m_ObjectsByID[id] = object; }
    void MapLayerID(uint32_t id, CPlaceLayer* layer) { m_LayersByID[id] = layer; }
    void AddPendingParent(CPlaceObject* object, uint32_t parentID) { m_PendingParents.emplace_back(object, parentID); }
    // The factory's bookkeeping when an element goes: references to it are cleared.
    void ForgetObject(CPlaceObject* object);
    void ForgetLayer(CPlaceLayer* layer);

    CPlaceFileFactory* GetFactory() const { return m_pFactory; }
    CZeltLibrary* GetZeltLibrary() const { return m_pZeltLibrary; }
    CCustomDocProperty& GetDeclarations() { return m_Declarations; }
    CCustomPropertyValues& GetPropertyValues() { return m_Values; }
    CPlaceView& GetView() { return m_View; }
    CPlaceSnap& GetSnap() { return m_Snap; }
    std::vector<Engine::CString>& GetStringList() { return m_Strings; }
    // The place SDK's generator, seeded from the clock when the first document was made.
    static Engine::CRandom& GetRandom();
    // The document format version of the last read (the writer's version after a write).
    uint32_t GetFormatVersion() const { return m_nFormatVersion; }
    // Of the last read: the payload size the document chunk states, and the bytes its content
    // took. The reader goes by the content and never by the size.
    uint32_t GetStatedChunkBytes() const { return m_nStatedChunkBytes; }
    int64_t GetReadChunkBytes() const { return m_nReadChunkBytes; }

    SPlaceDisplayRecord m_Display;

private:
    friend class CPlaceFileFactory;

    void ReadZeltLibrary(Engine::CArchive& archive);
    void ResolvePendingParents();

    std::vector<CPlaceLayer*> m_Layers;
    CCustomDocProperty m_Declarations;
    CCustomPropertyValues m_Values;
    CPlaceFileFactory* m_pFactory;
    CPlaceView m_View;
    std::unique_ptr<CZeltLibrary> m_pOwnZeltLibrary;
    CZeltLibrary* m_pZeltLibrary;
    CPlaceSnap m_Snap;
    std::map<uint32_t, CPlaceObject*> m_ObjectsByID;
    std::map<uint32_t, CPlaceLayer*> m_LayersByID;
    std::vector<std::pair<CPlaceObject*, uint32_t>> m_PendingParents;
    std::vector<Engine::CString> m_Strings;
    uint32_t m_nLastID = 0;
    uint32_t m_nFormatVersion = 0;
    uint32_t m_nStatedChunkBytes = 0;
    int64_t m_nReadChunkBytes = 0;
    // Objects being read inside each other (groups in groups).
    int m_nReadDepth = 0;
};

} // namespace PlaceSDK

// The place document whose scene is being read: the place-file reader publishes it while it reads
// the scene after the document, so that the wrappers read from the scene find their place objects
// by ID (PlaceSDK::CPlaceDoc::GetObjectByID). Null otherwise.
extern PlaceSDK::CPlaceDoc* g_pLoadingPlaceDoc;

namespace PlaceSDK
{

// Publishes a document as g_pLoadingPlaceDoc for its lifetime (the one before comes back after).
class CLoadingPlaceDocScope
{
public:
    explicit CLoadingPlaceDocScope(CPlaceDoc* document) : m_pPrevious(g_pLoadingPlaceDoc) { g_pLoadingPlaceDoc = document; }
    ~CLoadingPlaceDocScope() { g_pLoadingPlaceDoc = m_pPrevious; }
    CLoadingPlaceDocScope(const CLoadingPlaceDocScope&) = delete;
    CLoadingPlaceDocScope& operator=(const CLoadingPlaceDocScope&) = delete;

private:
    CPlaceDoc* m_pPrevious;
};

// The reflection registry shared by every component that uses the place SDK: the address of a
// cell holding it.
class CPlaceApplicationReference
{
public:
    static Engine::Reflection::CTypeRegistry** GetApplicationReference();
};

} // namespace PlaceSDK
