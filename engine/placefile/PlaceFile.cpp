/*
 * Loads a place document and its scene from one file, then binds the engine partners in stages.
 * Read fills the document and scene. Bind gives sprite objects their own sprite instances and
 * lists the Zelt, mesh and listed sprite objects. PrepareParticles and PrepareMeshes make particle
 * textures and apply mesh modifiers, either from Bind or later through FinishLoading when the load
 * is delayed. The flags m_bResourcesBound, m_bParticlesReady and m_bMeshesReady let each stage run
 * once. Each frame, UpdateParticles steps the Zelt objects and the Zelt file local manager.
 */
#include "engine/placefile/PlaceFile.h"

#include "engine/core/AbstractFile.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/core/NameObserver.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/particles/ZeltFileManager.h"
#include "engine/particles/ZeltParticleSystem.h"
#include "engine/placefile/PlaceMeshObject.h"
#include "engine/placefile/PlaceZeltObject.h"
#include "engine/scene/Scene.h"
#include "engine/sprites/AnimSprite.h"
#include "engine/sprites/SprSDKSpriteLib.h"
#include "placesdk/ObjectIterator.h"
#include "placesdk/PlaceCameraObject.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceException.h"

#include <algorithm>
#include <strings.h>

namespace Engine
{
namespace Graphics
{
namespace PlaceFile
{

namespace
{
const char* const BACK_LAYER = "back";
const char* const BACK_FRONT_OBJECT = "back_front";
} // namespace

// The camera's list only filters and the document sets the order: a camera listing B then A still
// draws A first when the document holds A before B. Each layer's user data holds its engine
// partner.
void CPlaceFile::CPlaceRenderFromCameraCallback::Render(CSpriteBatch& batch, PlaceSDK::CPlaceCameraObject& camera, float x,
                                                       float y, float alpha) const
{
    const std::vector<PlaceSDK::CPlaceLayer*>& listed = camera.GetLayers();
    for (PlaceSDK::CPlaceLayer* layer : m_pFile->GetDocument().GetLayers())
    {
        if (std::find(listed.begin(), listed.end(), layer) == listed.end())
            continue;
        static_cast<CPlaceLayer*>(layer->GetUserData())->DrawToBatch(batch, x, y, alpha);
        // Flushing per layer sends one layer's batched sprites to the batch before the next layer
        // starts adding its own.
        batch.FlushIfBatching();
    }
}

// The Zelt library is made before the document, which takes it; the sprite lib takes the document
// and is then handed back to it.
CPlaceFile::CPlaceFile(CGraphics* graphics, const char* path, Particles::CZeltParticleSystem* particles)
    : CManagedObject(path), m_pGraphics(graphics), m_FileName(path ? path : ""), m_Factory(this), m_RenderFromCamera(this)
{
    // Without a particle system m_pZeltFiles stays null, and UpdateParticles skips all its file
    // work.
    if (particles)
        m_pZeltFiles = new Particles::CZeltFileLocalManager(particles);
    m_pZeltLibrary = std::make_unique<CZeltLibrary>(this);
    m_pDocument = std::make_unique<PlaceSDK::CPlaceDoc>(&m_Factory, m_pZeltLibrary.get());
    m_pSpriteLib = std::make_unique<SprFile::CSprSDKSpriteLib>(m_pDocument.get(), graphics);
    m_pDocument->SetSpriteLib(m_pSpriteLib.get());
    m_pDocument->SetUserData(this);
    m_pScene = new Scene::CScene();
}

// The order matters. The object lists hold raw partner pointers that clearing the document
// deletes, so they are emptied first. The scene goes before the document, the sprite lib is
// unhooked from the document before it is destroyed, and the Zelt library is released after the
// document that uses it.
CPlaceFile::~CPlaceFile()
{
    m_ZeltObjects.clear();
    m_MeshObjects.clear();
    m_ListedSprites.clear();
    m_pScene->DeleteAllReferences();
    m_pScene->ClearItems();
    m_pScene.Reset();
    m_pDocument->Clear();
    m_pSpriteLib->RemoveAll();
    m_pDocument->SetSpriteLib(nullptr);
    m_pSpriteLib.reset();
    m_pDocument.reset();
    m_pZeltLibrary.reset();
    m_pZeltFiles.Reset();
}

void CPlaceFile::Read(CAbstractFile& file)
{
    CArchive archive(file, false);
    // Clearing first means a second Read starts from an empty document instead of adding to the
    // old one.
    m_pDocument->Clear();
    try
    {
        m_pDocument->Serialize(archive);
        // A stated chunk size that differs from what the content took is only a warning, and
        // reading goes on from where the content ended.
        if (m_pDocument->GetReadChunkBytes() != m_pDocument->GetStatedChunkBytes())
            CLog::GetInstance().WriteWarning(
                "CPlaceFile::Read(...) : %s : the document chunk states %u bytes, its content took %lld : the size is "
                "ignored",
                CFileManager::GetInstance().DescribeFile(m_FileName.GetString()).GetString(),
                m_pDocument->GetStatedChunkBytes(), static_cast<long long>(m_pDocument->GetReadChunkBytes()));
        // The two u32 and the chunk header between document and scene are consumed and ignored, so
        // the scene read starts at its own data.
        archive.ReadDWord();
        archive.ReadDWord();
        CArchive::CChunkHeader gap;
        archive.ReadChunkHeader(gap);
        {
            // Published for the scene's wrappers only; the scope takes it back on every exit.
            PlaceSDK::CLoadingPlaceDocScope published(m_pDocument.get());
            m_pScene->SerializeScene(archive);
        }
        m_pDocument->ResolveAfterScene();
    }
    catch (...)
    {
        // A failed read keeps nothing: the document goes with its elements and their ID entries.
        m_pDocument->Clear();
        // The failure is logged with the offset reached, then the original exception propagates
        // unchanged.
        PlaceSDK::LogReadFailure("CPlaceFile::Read(...)", m_FileName.GetString(), file.Tell());
        throw;
    }
    // Trailing bytes are checked only after a successful read. For example, a 1000-byte file whose
    // scene ends at 996 throws with Position = 996, Expected = 1000.
    const int position = file.Tell();
    const int size = file.GetSize();
    if (position != size)
        throw CException("Invalid or corrupted .place file '%s' (Position = %d, Expected = %d)", m_FileName.GetString(),
                         position, size);
}

// Each sprite object gets its own unlisted instance made from its shared animation entry, so
// per-object frames are set on separate sprites.
void CPlaceFile::BindSprites(bool delayed)
{
    if (m_bResourcesBound)
        return;
    m_pSpriteLib->LoadSpriteFiles(delayed);
    PlaceSDK::CObjectIterator objects(*m_pDocument);
    while (PlaceSDK::CPlaceObject* object = objects.Next())
    {
        if (object->GetKind() != PlaceSDK::KIND_SPRITE)
            continue;
        auto* element = static_cast<PlaceSDK::CPlaceSpriteObject*>(object);
        auto* reference = static_cast<SprFile::CSprSDKSprite*>(element->GetSprite());
        CSprite* shared = reference ? reference->GetSprite() : nullptr;
        SprFile::CAnimSprite* entry = shared ? shared->GetAnimSprite() : nullptr;
        // Objects missing a sprite reference, a shared sprite or an animation entry are left
        // without an instance.
        if (!entry)
            continue;
        // The qualified call reads the frame the base element stored, bypassing any override.
        const int stored = element->PlaceSDK::CPlaceSpriteObject::GetFrame();
        ref_ptr<CSprite> instance = entry->CreateUnlistedSprite();
        const int count = instance->GetFrameCount();
        // The stored frame is clamped to the instance: stored 7 with 5 frames gives 4, stored -1
        // gives 0, and an instance with no frames gets 0.
        instance->SetFrame(count <= 0 || stored < 0 ? 0 : std::min(stored, count - 1));
        static_cast<CPlaceSpriteObject*>(CPlaceObject::FromElement(object))->SetSprite(instance.Get());
    }
    m_bResourcesBound = true;
}

void CPlaceFile::Bind(bool delayed)
{
    BindSprites(delayed);
    // The lists are rebuilt on every Bind, so a repeated call does not duplicate entries.
    m_ZeltObjects.clear();
    m_MeshObjects.clear();
    m_ListedSprites.clear();
    PlaceSDK::CObjectIterator objects(*m_pDocument);
    while (PlaceSDK::CPlaceObject* object = objects.Next())
    {
        CPlaceObject* partner = CPlaceObject::FromElement(object);
        // Meshes are listed only when they have modifiers, and sprites only when the document
        // marks them listed.
        if (object->GetKind() == PlaceSDK::KIND_ZELT)
            m_ZeltObjects.push_back(static_cast<CPlaceZeltObject*>(partner));
        else if (object->GetKind() == PlaceSDK::KIND_MESH && static_cast<CPlaceMeshObject*>(partner)->HasModifiers())
            m_MeshObjects.push_back(static_cast<CPlaceMeshObject*>(partner));
        else if (object->GetKind() == PlaceSDK::KIND_SPRITE && static_cast<PlaceSDK::CPlaceSpriteObject*>(object)->m_bListed)
            m_ListedSprites.push_back(static_cast<CPlaceSpriteObject*>(partner));
    }
    m_pSpriteLib->CheckReferecenes();
    // A delayed bind leaves particle textures and mesh setup to FinishLoading; the sub-scene time
    // is reset to 0 in both cases.
    if (!delayed)
        PrepareParticles();
    m_pScene->SetSubScenesTime(0.0);
    if (!delayed)
        PrepareMeshes();
}

void CPlaceFile::PrepareParticles()
{
    if (m_bParticlesReady)
        return;
    for (PlaceSDK::CZeltFile* file : m_pZeltLibrary->GetFiles())
    {
        // Files the Zelt library did not load, or whose loaded file holds no particle data, are
        // skipped.
        Particles::CZeltFile* loaded = static_cast<CZeltFile*>(file)->GetLoaded();
        if (loaded && loaded->GetZeltFile())
            loaded->CreateTextures();
    }
    m_bParticlesReady = true;
}

void CPlaceFile::PrepareMeshes()
{
    if (m_bMeshesReady)
        return;
    // Every modifier is invalidated before any is applied.
    for (CPlaceMeshObject* mesh : m_MeshObjects)
        mesh->SetupModifiers();
    // The first update uses time 0 and elapsed 0, matching the sub-scene time Bind sets.
    for (CPlaceMeshObject* mesh : m_MeshObjects)
        mesh->Update(0.0, 0.0);
    m_bMeshesReady = true;
}

// Each step returns early when it already ran, so after a non-delayed Bind this call does nothing
// more.
void CPlaceFile::FinishLoading()
{
    PrepareParticles();
    PrepareMeshes();
}

CPlaceLayer* CPlaceFile::FindLayer(const char* name) const
{
    NoteAskedName(AskedName::LAYER, m_FileName.GetString(), name, true);
    for (PlaceSDK::CPlaceLayer* layer : m_pDocument->GetLayers())
    {
        // Matching ignores case, so "BACK" finds layer "back". A null name finds the first unnamed
        // layer, and a non-null name never matches an unnamed one. The first match in document
        // order wins.
        const bool matches = name ? !layer->m_Name.IsEmpty() && strcasecmp(layer->m_Name.GetString(), name) == 0
                                  : layer->m_Name.IsEmpty();
        if (matches)
            return static_cast<CPlaceLayer*>(layer->GetUserData());
    }
    return nullptr;
}

CPlaceLayer& CPlaceFile::GetLayer(const char* name) const
{
    NoteAskedName(AskedName::LAYER, m_FileName.GetString(), name);
    CPlaceLayer* layer = FindLayer(name);
    if (!layer)
    {
        // The exception is built first so the same message goes to the refusal log and to the
        // throw.
        CException error("Can't find layer '%s' in place file '%s'", name ? name : "", m_FileName.GetString());
        CFileManager::GetInstance().LogRefusal("CPlaceFile::GetLayer(...)", m_FileName.GetString(),
                                               error.GetMessage().GetString());
        throw error;
    }
    return *layer;
}

CPlaceObject* CPlaceFile::FindBackFrontObject() const
{
    CPlaceLayer* layer = FindLayer(BACK_LAYER);
    // A missing "back" layer and a missing object both give null.
    return layer ? layer->FindObject(BACK_FRONT_OBJECT) : nullptr;
}

CPlaceObject& CPlaceFile::GetBackFrontObject() const
{
    // The layer and the layer/object path are both noted before the lookup, so they are recorded
    // even when it fails.
    NoteAskedName(AskedName::LAYER, m_FileName.GetString(), BACK_LAYER);
    NoteAskedName(AskedName::OBJECT, m_FileName.GetString(), BACK_LAYER, '/', BACK_FRONT_OBJECT, false);
    CPlaceObject* object = FindBackFrontObject();
    if (!object)
    {
        CException error("Can't find object '%s' in place file '%s'", BACK_FRONT_OBJECT, m_FileName.GetString());
        CFileManager::GetInstance().LogRefusal("CPlaceFile::GetBackFrontObject(...)", m_FileName.GetString(),
                                               error.GetMessage().GetString());
        throw error;
    }
    return *object;
}

ref_ptr<Scene::CScene> CPlaceFile::GetScene() const
{
    return m_pScene;
}

void CPlaceFile::SetTime(double time)
{
    m_pScene->SetTime(time);
}

void CPlaceFile::UpdateParticles(float x, float y, double time, double elapsed)
{
    if (m_bFirstParticleUpdate)
    {
        // Emitters made while loading start their own time with the first frame that shows them.
        if (m_pZeltFiles)
            for (const ref_ptr<Particles::CZeltFile>& file : m_pZeltFiles->GetDistinctObjects())
                for (const ref_ptr<Particles::CZeltParticleEmitter>& emitter : file->GetEmitters())
                    emitter->SetStartTime(static_cast<float>(time));
        // The flag is cleared only here, so the restart happens on one frame. For example, a file
        // loaded at 3 s and first shown at 10 s has its emitters' start and finish rule counted
        // from 10.
        m_bFirstParticleUpdate = false;
    }
    // The Zelt objects step first. Then the manager moves the emitters, marks the finished ones at
    // `time` and removes them, in that order, since removal acts on the flags just set.
    for (CPlaceZeltObject* object : m_ZeltObjects)
        object->Step(x, y, elapsed);
    if (m_pZeltFiles)
    {
        m_pZeltFiles->Move(static_cast<float>(time), static_cast<float>(elapsed));
        m_pZeltFiles->UpdateFinished(static_cast<float>(time));
        m_pZeltFiles->RemoveFinishedEmitters();
    }
}

void CPlaceFile::DetachListedObjects()
{
    GetSprFileLocalManager().DetachAll();
}

SprFile::CSprFileLocalManager& CPlaceFile::GetSprFileLocalManager() const
{
    return m_pSpriteLib->GetLocalManager();
}

ref_ptr<Particles::CZeltFileLocalManager> CPlaceFile::GetZeltFileLocalManager() const
{
    return m_pZeltFiles;
}

} // namespace PlaceFile
} // namespace Graphics
} // namespace Engine
