/*
 * Implements the place document: construction with a caller's Zelt library or its own, enumeration
 * of sprites and property containers through layers and objects, creation and destruction of
 * elements through the file factory, ID allocation and lookup, and reading and writing of the
 * whole document. While the layers are read, the ID maps and pending parent links are filled.
 * Parents are linked once every layer is in, and ResolveAfterScene later resolves the remaining
 * references and empties the maps. The factory calls ForgetObject and ForgetLayer when elements
 * go, so no layer, camera or view keeps a pointer to them.
 */
#include "placesdk/PlaceDoc.h"

#include "engine/core/AbstractFile.h"
#include "engine/core/Archive.h"
#include "engine/core/Random.h"
#include "engine/reflection/TypeRegistry.h"
#include "placesdk/ObjectIterator.h"
#include "placesdk/PlaceCameraObject.h"
#include "placesdk/PlaceException.h"
#include "placesdk/PlaceFileFactory.h"
#include "placesdk/PlaceFormat.h"
#include "placesdk/PlaceGroupObject.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlaceModifier.h"
#include "placesdk/PlaceSpriteObject.h"
#include "placesdk/PlaceZeltObject.h"
#include "placesdk/ZeltLibrary.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <set>
#include <strings.h>

PlaceSDK::CPlaceDoc* g_pLoadingPlaceDoc = nullptr;

namespace PlaceSDK
{

using Engine::CArchive;
using Engine::CString;

namespace
{
// Lower bounds of the stored records, against which counts are checked before anything is made.
constexpr uint64_t MIN_LAYER_BYTES = 32;
// Groups read inside groups up to this depth; deeper nesting is refused (it would only exhaust the
// stack of the recursive reading, visiting and destroying).
constexpr int MAX_GROUP_DEPTH = 256;

// Collects the objects that hold one sprite, in visiting order.
class CPlaceSprSpriteObjectNamesVisitor : public SprSDK::CSprSpriteVisitor
{
public:
    explicit CPlaceSprSpriteObjectNamesVisitor(const SprSDK::CSprSprite* sprite) : m_pSprite(sprite) {}
    // Only the sprite searched for counts: an object container is listed itself, and a modifier is
    // listed as its mesh object. An object that reaches the sprite more than once is listed once
    // per visit.
    void Visit(SprSDK::CSprSprite*& sprite, SprSDK::ISprSpritesContainer* container) override
    {
        if (sprite != m_pSprite)
            return;
        if (const CPlaceObject* object = dynamic_cast<const CPlaceObject*>(container))
            m_Objects.push_back(object);
        else if (const CPlaceBaseModifier* modifier = dynamic_cast<const CPlaceBaseModifier*>(container))
            m_Objects.push_back(modifier->GetMeshObject());
    }
    const std::vector<const CPlaceObject*>& GetObjects() const { return m_Objects; }

private:
    const SprSDK::CSprSprite* m_pSprite;
    std::vector<const CPlaceObject*> m_Objects;
};
} // namespace

// m_Declarations is declared before m_Values, so the pointer handed to m_Values refers to an
// already constructed member.
CPlaceDoc::CPlaceDoc(CPlaceFileFactory* factory, CZeltLibrary* zeltLibrary)
    : m_Values(&m_Declarations), m_pFactory(factory), m_View(this), m_pZeltLibrary(zeltLibrary), m_Snap(this)
{
    // Touching the generator here seeds the shared static from the clock when the first document
    // is constructed.
    GetRandom();
    if (!m_pZeltLibrary)
    {
        m_pOwnZeltLibrary = std::make_unique<CZeltLibrary>(this);
        m_pZeltLibrary = m_pOwnZeltLibrary.get();
    }
    // The library points back at this document whether it is owned or the caller's.
    m_pZeltLibrary->SetDocument(this);
}

CPlaceDoc::~CPlaceDoc()
{
    // Clear runs first so the layers and objects are destroyed through the factory while the
    // libraries they reference still exist; a caller's Zelt library is then detached so it keeps
    // no pointer to this document.
    Clear();
    if (SprSDK::CSprSpriteLib* library = GetSpriteLib())
        library->RemoveAll();
    if (m_pOwnZeltLibrary)
        m_pOwnZeltLibrary->DestroyFiles();
    else
        m_pZeltLibrary->SetDocument(nullptr);
}

Engine::CRandom& CPlaceDoc::GetRandom()
{
    // A function-local static is initialised once, on the first call; the clock count is truncated
    // to 32 bits for the seed.
    static Engine::CRandom random(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return random;
}

void CPlaceDoc::ReportError(const char* text)
{
    m_pFactory->ReportError(text);
}

void CPlaceDoc::EnumSprites(SprSDK::CSprSpriteVisitor& visitor)
{
    for (CPlaceLayer* layer : m_Layers)
    {
        for (CPlaceObject* object : layer->GetObjects())
            object->EnumSprites(visitor);
    }
}

CString CPlaceDoc::DescribeSpriteUsers(const SprSDK::CSprSprite* sprite)
{
    CPlaceSprSpriteObjectNamesVisitor visitor(sprite);
    EnumSprites(visitor);
    CString text;
    for (const CPlaceObject* object : visitor.GetObjects())
    {
        if (!text.IsEmpty())
            text += " ";
        // An object with no top layer is shown with an empty layer name.
        const CPlaceLayer* layer = object->GetTopLayer();
        text += CString::Format("(Layer: '%s', Object: '%s')", layer ? layer->m_Name.GetString() : "",
                                object->m_Name.GetString());
    }
    return text;
}

void CPlaceDoc::EnumPropertyContainers(IPlaceCustomPropertyVisitor& visitor)
{
    for (CPlaceLayer* layer : m_Layers)
    {
        layer->EnumPropertyContainers(visitor);
        for (CPlaceObject* object : layer->GetObjects())
            object->EnumPropertyContainers(visitor);
    }
}

// -------------------------------------------------------------------------------------------------
// Elements

void CPlaceDoc::Clear()
{
    while (!m_Layers.empty())
        RemoveFirstLayer();
    m_Values.Clear();
    m_Declarations.Clear();
}

void CPlaceDoc::RemoveFirstLayer()
{
    if (m_Layers.empty())
        return;
    CPlaceLayer* layer = m_Layers.front();
    // The layer leaves m_Layers before the factory destroys it, so while its objects are forgotten
    // IndexOfLayer gives -1 and ForgetObject also walks that layer itself.
    m_Layers.erase(m_Layers.begin());
    m_pFactory->DestroyLayer(layer);
}

CPlaceLayer* CPlaceDoc::AddLayer(int index)
{
    CPlaceLayer* layer = m_pFactory->CreateLayer(this);
    m_pFactory->InsertLayer(this, layer, index);
    return layer;
}

int CPlaceDoc::IndexOfLayer(const CPlaceLayer* layer) const
{
    auto found = std::find(m_Layers.begin(), m_Layers.end(), layer);
    return found == m_Layers.end() ? -1 : static_cast<int>(found - m_Layers.begin());
}

CPlaceLayer* CPlaceDoc::FindLayer(const char* name) const
{
    for (CPlaceLayer* layer : m_Layers)
    {
        // A null name is compared as the empty name; strcasecmp ignores case.
        if (strcasecmp(layer->m_Name.GetString(), name ? name : "") == 0)
            return layer;
    }
    return nullptr;
}

CPlaceObject* CPlaceDoc::CreateObjectOfKind(int32_t kind)
{
    CPlaceObject* object = nullptr;
    switch (kind)
    {
    case KIND_SPRITE:
    // Both sprite codes make the same object type; SetKind below keeps the code that was asked
    // for.
    case KIND_SPRITE_WITHOUT_SPRITE: object = m_pFactory->CreateSpriteObject(this); break;
    case KIND_SPLINE: object = m_pFactory->CreateSplineObject(this); break;
    case KIND_GROUP: object = m_pFactory->CreateGroupObject(this); break;
    case KIND_POINT: object = m_pFactory->CreatePointObject(this); break;
    case KIND_ZELT: object = m_pFactory->CreateZeltObject(this); break;
    case KIND_CAMERA: object = m_pFactory->CreateCameraObject(this); break;
    case KIND_MESH: object = m_pFactory->CreateMeshObject(this); break;
    default:
        throw CPlaceException(CString::Format("PlaceSDK::CPlaceDoc::CreateObjectOfKind() : FAILED : Unknown object kind %d", kind));
    }
    object->SetKind(kind);
    return object;
}

CPlaceObject* CPlaceDoc::ReadObject(CArchive& archive, uint32_t version)
{
    const int32_t kind = static_cast<int32_t>(archive.ReadDWord());
    // m_nReadDepth counts the objects whose Serialize is still running, so a group's Serialize
    // that reads its members comes back here one level deeper; with 256 enclosing objects the next
    // read is refused before anything is created.
    if (m_nReadDepth >= MAX_GROUP_DEPTH)
        throw CPlaceException(CString::Format("PlaceSDK::CPlaceDoc::ReadObject() : FAILED : Groups nested deeper than %d",
                                              MAX_GROUP_DEPTH));
    CPlaceObject* object = CreateObjectOfKind(kind);
    ++m_nReadDepth;
    try
    {
        object->Serialize(archive, version);
    }
    catch (...)
    {
        // On any failure the depth is restored and the half-read object is destroyed before the
        // exception propagates.
        --m_nReadDepth;
        m_pFactory->DestroyObject(object);
        throw;
    }
    --m_nReadDepth;
    return object;
}

void CPlaceDoc::WriteObject(CArchive& archive, CPlaceObject& object)
{
    int32_t kind = object.GetKind();
    // A sprite object's stored code is recomputed from whether it currently holds a sprite,
    // whatever kind it was given.
    if (const CPlaceSpriteObject* sprite = dynamic_cast<const CPlaceSpriteObject*>(&object))
        kind = sprite->GetSprite() ? KIND_SPRITE : KIND_SPRITE_WITHOUT_SPRITE;
    archive.WriteDWord(static_cast<uint32_t>(kind));
    object.Serialize(archive, DOCUMENT_VERSION);
}

// -------------------------------------------------------------------------------------------------
// IDs

uint32_t CPlaceDoc::AllocateID()
{
    // The counter increases until it reaches UINT32_MAX; only then are the IDs actually in use
    // collected.
    if (m_nLastID < UINT32_MAX)
        return ++m_nLastID;
    std::set<uint32_t> used;
    for (const CPlaceLayer* layer : m_Layers)
        used.insert(layer->GetID());
    CObjectIterator objects(*this);
    while (const CPlaceObject* object = objects.Next())
    {
        used.insert(object->GetID());
        if (const auto* zelt = dynamic_cast<const CPlaceZeltObject*>(object); zelt && zelt->GetEmitter())
            used.insert(zelt->GetEmitter()->GetID());
    }
    uint32_t id = 1;
    // This finds the lowest free ID from 1 upward; for example, with 1, 2 and 4 in use the loop
    // stops at 3.
    for (auto taken = used.lower_bound(1); taken != used.end() && *taken == id; ++taken)
        ++id;
    return id;
}

void CPlaceDoc::NoteID(uint32_t id)
{
    m_nLastID = std::max(m_nLastID, id);
}

CPlaceObject* CPlaceDoc::GetObjectByID(uint32_t id) const
{
    // ID 0 means no reference and yields null without a lookup; unlike ResolvePendingParents, an
    // unknown nonzero ID throws.
    if (id == 0)
        return nullptr;
    auto found = m_ObjectsByID.find(id);
    if (found == m_ObjectsByID.end())
        throw CPlaceException(CString::Format("Can't find object by ID : '%d'", static_cast<int>(id)));
    return found->second;
}

CPlaceLayer* CPlaceDoc::GetLayerByID(uint32_t id) const
{
    if (id == 0)
        return nullptr;
    auto found = m_LayersByID.find(id);
    if (found == m_LayersByID.end())
        throw CPlaceException(CString::Format("Can't find layer by ID : '%d'", static_cast<int>(id)));
    return found->second;
}

void CPlaceDoc::ForgetObject(CPlaceObject* object)
{
    // The objects that follow it: in the document's layers, and in its own layer when that is not
    // (or no longer) one of them.
    const auto unlink = [object](CObjectIterator&& objects) {
        // The walk goes on only while the object still reports transform children, and it stops
        // when the iterator runs out.
        while (object->GetTransformChildCount() > 0)
        {
            CPlaceObject* other = objects.Next();
            if (!other)
                break;
            if (other->GetTransformParent() == object)
                other->SetTransformParent(nullptr);
        }
    };
    unlink(CObjectIterator(*this));
    CPlaceLayer* layer = object->GetTopLayer();
    // A layer outside m_Layers (one being removed, as in RemoveFirstLayer) is walked on its own so
    // children in it are detached too.
    if (layer && IndexOfLayer(layer) < 0)
        unlink(CObjectIterator(*layer, CObjectIterator::SOptions()));
    if (m_View.GetCamera() == object)
        m_View.SetCamera(nullptr);
    auto mapped = m_ObjectsByID.find(object->GetID());
    // The entry is erased only if it maps to this very object, since the ID may map to another
    // one.
    if (mapped != m_ObjectsByID.end() && mapped->second == object)
        m_ObjectsByID.erase(mapped);
    // Only entries where this object is the child are dropped; an entry naming it as parent
    // resolves to null once the map entry is gone.
    std::erase_if(m_PendingParents, [object](const auto& pending) { return pending.first == object; });
}

void CPlaceDoc::ForgetLayer(CPlaceLayer* layer)
{
    CObjectIterator objects(*this);
    while (CPlaceObject* object = objects.Next())
    {
        if (CPlaceCameraObject* camera = dynamic_cast<CPlaceCameraObject*>(object))
            camera->RemoveLayer(layer);
    }
    auto mapped = m_LayersByID.find(layer->GetID());
    if (mapped != m_LayersByID.end() && mapped->second == layer)
        m_LayersByID.erase(mapped);
    m_Layers.erase(std::remove(m_Layers.begin(), m_Layers.end(), layer), m_Layers.end());
}

void CPlaceDoc::ResolvePendingParents()
{
    // The pending list is moved out and cleared, as in ResolveLayers; an unknown parent ID gives
    // the child no parent instead of throwing.
    const std::vector<std::pair<CPlaceObject*, uint32_t>> pending = std::move(m_PendingParents);
    m_PendingParents.clear();
    for (const auto& [object, parentID] : pending)
    {
        auto found = m_ObjectsByID.find(parentID);
        object->SetTransformParent(found == m_ObjectsByID.end() ? nullptr : found->second);
    }
}

void CPlaceDoc::ResolveAfterScene()
{
    CObjectIterator objects(*this);
    while (CPlaceObject* object = objects.Next())
        object->ResolveReferences();
    // After this, GetObjectByID and GetLayerByID throw for any nonzero ID.
    m_ObjectsByID.clear();
    m_LayersByID.clear();
}

void CPlaceDoc::SetupMeshObjects()
{
    CObjectIterator objects(*this);
    while (CPlaceObject* object = objects.Next())
    {
        if (CPlaceMeshObject* mesh = dynamic_cast<CPlaceMeshObject*>(object))
            mesh->InvalidateModifiers();
    }
}

void CPlaceDoc::RebuildZeltEmitterTable()
{
    CZeltLibrary::CEmitterTable& table = m_pZeltLibrary->GetEmitterTable();
    // The table is rebuilt from scratch; when two objects have emitters with the same ID, the one
    // visited last wins.
    table.clear();
    CObjectIterator objects(*this);
    while (CPlaceObject* object = objects.Next())
    {
        const CPlaceZeltObject* zelt = dynamic_cast<const CPlaceZeltObject*>(object);
        if (zelt && zelt->GetEmitter())
            table[zelt->GetEmitter()->GetID()] = CZeltLibrary::SEmitterRow{zelt->GetEmitter()->GetFile(), zelt->GetEmitter()->GetName()};
    }
}

// -------------------------------------------------------------------------------------------------
// The stored form

void CPlaceDoc::SerializeDisplayRecord(CArchive& archive)
{
    if (archive.IsStoring())
    {
        archive.BeginChunk(DISPLAY_CHUNK_ID, DISPLAY_CHUNK_VERSION);
        archive.WriteFloat(m_Display.m_fValue);
        archive.WriteDWord(m_Display.m_nColor1);
        archive.WriteDWord(m_Display.m_nColor2);
        archive.EndChunk();
        return;
    }
    ReadChunk(archive, DISPLAY_CHUNK_ID);
    m_Display.m_fValue = archive.ReadFloat();
    m_Display.m_nColor1 = archive.ReadDWord();
    m_Display.m_nColor2 = archive.ReadDWord();
}

void CPlaceDoc::SerializeStringList(CArchive& archive)
{
    if (archive.IsStoring())
    {
        archive.WriteDWord(static_cast<uint32_t>(m_Strings.size()));
        for (const CString& text : m_Strings)
            archive.WriteString(text);
        return;
    }
    const uint32_t count = archive.ReadDWord();
    CheckCount(archive, count, 1, "strings");
    // The strings are read into a temporary and swapped in, so a failed read leaves m_Strings as
    // it was.
    std::vector<CString> strings(count);
    for (CString& text : strings)
        archive.ReadString(text);
    m_Strings.swap(strings);
}

void CPlaceDoc::Serialize(CArchive& archive)
{
    SprSDK::CSprSpriteLib* library = GetSpriteLib();
    if (!library)
        throw Engine::CException("PlaceSDK::CPlaceDoc::Serialize() : FAILED : The document has no sprite library");
    if (archive.IsStoring())
    {
        archive.WriteDWord(DOCUMENT_MAGIC);
        archive.WriteDWord(DOCUMENT_VERSION);
        // The magic is written twice: once as a plain word and once as the ID of the document
        // chunk.
        archive.BeginChunk(DOCUMENT_MAGIC, DOCUMENT_VERSION);
        archive.WriteDWord(DOCUMENT_LEADING_WORD);
        SerializeDisplayRecord(archive);
        m_View.Serialize(archive);
        RebuildZeltEmitterTable();
        m_pZeltLibrary->Serialize(archive);
        m_Declarations.Serialize(archive);
        m_Values.Serialize(archive);
        library->Serialize(archive, DOCUMENT_SPRITE_LIBRARY_VERSION);
        archive.WriteDWord(static_cast<uint32_t>(m_Layers.size()));
        for (CPlaceLayer* layer : m_Layers)
            layer->Serialize(archive, DOCUMENT_VERSION);
        m_Snap.Serialize(archive);
        SerializeStringList(archive);
        archive.EndChunk();
        m_nFormatVersion = DOCUMENT_VERSION;
        return;
    }

    archive.ReadDWord();
    const int32_t headerVersion = static_cast<int32_t>(archive.ReadDWord());
    // The signed comparison rejects a header version from a newer writer than this one.
    if (headerVersion > int32_t(DOCUMENT_VERSION))
        throw CPlaceException(CString("PlaceSDK is outdated"));
    const Engine::CArchive::CChunkHeader chunk = ReadChunk(archive, DOCUMENT_MAGIC);
    // The position is taken after the chunk header, so m_nReadChunkBytes counts content bytes
    // only, matching the chunk's stated payload size.
    const int chunkStart = archive.GetFile().Tell();
    const uint32_t version = chunk.m_nVersion;
    m_nFormatVersion = version;
    m_nStatedChunkBytes = chunk.m_nSize;
    m_nReadChunkBytes = 0;
    archive.ReadDWord();
    SerializeDisplayRecord(archive);
    m_View.Serialize(archive);
    // The Zelt library is gated by the chunk version, whereas the string list further on is gated
    // by the header version.
    if (version > DOCUMENT_VERSION_ZELT_LIBRARY)
        m_pZeltLibrary->Serialize(archive);
    m_Declarations.Serialize(archive);
    m_Values.Serialize(archive);
    library->Serialize(archive, DOCUMENT_SPRITE_LIBRARY_VERSION);

    const uint32_t count = archive.ReadDWord();
    CheckCount(archive, count, MIN_LAYER_BYTES, "layers");
    // Stale links from an earlier read are dropped before the layers add their own.
    m_PendingParents.clear();
    for (uint32_t i = 0; i < count; ++i)
    {
        CPlaceLayer* layer = m_pFactory->CreateLayer(this);
        try
        {
            // A layer is inserted only after it reads completely; on failure it is destroyed, and
            // the layers already inserted stay in the document.
            layer->Serialize(archive, version);
        }
        catch (...)
        {
            m_pFactory->DestroyLayer(layer);
            throw;
        }
        m_pFactory->InsertLayer(this, layer, -1);
    }
    // Parents are linked only after every layer is read, so an object may name a parent that comes
    // later in the file.
    ResolvePendingParents();
    m_Snap.Serialize(archive);
    if (headerVersion >= int32_t(DOCUMENT_VERSION_STRING_LIST))
        SerializeStringList(archive);
    // The view's camera is resolved after the layers, whose objects it refers to.
    m_View.ResolveCamera();
    m_nReadChunkBytes = archive.GetFile().Tell() - chunkStart;
}

Engine::Reflection::CTypeRegistry** CPlaceApplicationReference::GetApplicationReference()
{
    // Returning the address of a static cell gives every caller the same cell holding the one
    // registry.
    static Engine::Reflection::CTypeRegistry* registry = &Engine::Reflection::GetTypeRegistry();
    return &registry;
}

} // namespace PlaceSDK
