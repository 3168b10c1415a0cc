#pragma once
// Place files (namespace Engine::Graphics::PlaceFile): one screen layout ready to draw. A ".place"
// file holds a place document, two u32 and a 12-byte chunk header that are read and not
// interpreted, and the scene ('SCEN') that animates the document's objects; nothing may follow.
// A loaded CPlaceFile owns the document with the engine partner of every layer and object, the
// sprite files and Zelt particle files the document uses, and the scene. Place files are shared
// by resource name through the place-file manager (PlaceFileManager.h).
//
// Depends on the place document model (placesdk/), the scene (engine/scene), the sprite files
// (engine/sprites) and the particle adapters (engine/particles). Main thread only.
//
// Front door of engine/placefile, which also holds the drawing partners of place layers and
// objects with their rounded geometry and custom-property getters (PlaceObjects.h), sprite, Zelt
// and mesh objects drawn (PlaceZeltObject.h, PlaceMeshObject.h), the place-file manager with its
// local managers and delayed loader (PlaceFileManager.h, installed into the graphics object by a
// factory) and the named resource registry. Uses placesdk, animsdk, the engine core, graphics,
// sprites, particles and scene. Used by engine/controls, engine/app and game/. Start reading here.

#include "engine/core/ObjectManager.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/placefile/PlaceFileFactory.h"
#include "engine/placefile/PlaceObjects.h"

#include <memory>
#include <vector>

namespace PlaceSDK
{
class CPlaceDoc;
class CPlaceCameraObject;
} // namespace PlaceSDK

namespace Engine
{
class CAbstractFile;
namespace Scene
{
class CScene;
}
namespace Particles
{
class CZeltFileLocalManager;
class CZeltParticleSystem;
} // namespace Particles

namespace Graphics
{
class CGraphics;
class CSpriteBatch;
namespace SprFile
{
class CSprFileLocalManager;
class CSprSDKSpriteLib;
} // namespace SprFile

namespace PlaceFile
{

class CPlaceMeshObject;
class CPlaceSpriteObject;
class CPlaceZeltObject;
class CZeltLibrary;

class CPlaceFile : public CReferenced, public CManagedObject
{
public:
    // Draws the layers a camera lists.
    class CPlaceRenderFromCameraCallback
    {
    public:
        explicit CPlaceRenderFromCameraCallback(CPlaceFile* file) : m_pFile(file) {}
        // In document order, every layer of the file in the camera's list, each flushed after it.
        void Render(CSpriteBatch& batch, PlaceSDK::CPlaceCameraObject& camera, float x, float y, float alpha) const;

    private:
        CPlaceFile* m_pFile;
    };

    // An empty document and scene; with a particle system, the Zelt file local manager.
    CPlaceFile(CGraphics* graphics, const char* path, Particles::CZeltParticleSystem* particles);
    // The scene's links are cut, its sub-scenes removed and the scene let go; then the document is
    // cleared (taking every engine partner with it) and the libraries go.
    ~CPlaceFile() override;
    CPlaceFile(const CPlaceFile&) = delete;
    CPlaceFile& operator=(const CPlaceFile&) = delete;

    // Reads the document, the gap and the scene from the file's start (the document is published
    // while the scene is read, also when the read throws), resolves the objects' references and
    // empties the ID maps. Bytes after the scene throw Engine::CException "Invalid or corrupted
    // .place file '%s' (Position = %d, Expected = %d)". Read errors propagate and leave the document
    // empty, its ID maps with it, after a log line naming the file, where it was found, the offset
    // reached and what was wrong.
    void Read(CAbstractFile& file);
    // Binds the sprites (once), lists the Zelt, mesh and listed sprite objects, checks the sprite
    // references and, unless delayed, makes the particle textures and sets the meshes up; then
    // every sub-scene stands at time 0, and unless delayed the meshes are applied at time 0.
    void Bind(bool delayed);
    // What a delayed load left: the particle textures and the meshes' set-up and first update,
    // each once.
    void FinishLoading();

    // The engine layer of the name (ignoring case; an unnamed layer matches only a null name).
    CPlaceLayer* FindLayer(const char* name) const;
    // FindLayer; absent: logged with where the file was found, then Engine::CException "Can't find
    // layer '%s' in place file '%s'".
    CPlaceLayer& GetLayer(const char* name) const;
    // The object "back_front" of the first layer "back", or null.
    CPlaceObject* FindBackFrontObject() const;
    // Logged, then Engine::CException "Can't find object '%s' in place file '%s'" when absent.
    CPlaceObject& GetBackFrontObject() const;

    ref_ptr<Scene::CScene> GetScene() const;
    // The scene's time: every animation of the file's objects is evaluated.
    void SetTime(double time);
    // The per-frame particle step. The first call after loading starts every emitter running in
    // the file's Zelt files at `time`; then every Zelt object steps with the offset and the elapsed
    // time, and the Zelt file local manager moves its files' emitters.
    void UpdateParticles(float x, float y, double time, double elapsed);
    bool IsFirstParticleUpdatePending() const { return m_bFirstParticleUpdate; }
    // Sets the detached flag of every sprite file this file holds; the files stay held and keep
    // their references. Nothing else follows from the flag.
    void DetachListedObjects();
    SprFile::CSprFileLocalManager& GetSprFileLocalManager() const;
    ref_ptr<Particles::CZeltFileLocalManager> GetZeltFileLocalManager() const;

    CGraphics* GetGraphics() const { return m_pGraphics; }
    PlaceSDK::CPlaceDoc& GetDocument() const { return *m_pDocument; }
    const CString& GetFileName() const { return m_FileName; }
    const CPlaceSDKFileFactory& GetFactory() const { return m_Factory; }
    const std::vector<CPlaceZeltObject*>& GetZeltObjects() const { return m_ZeltObjects; }
    const std::vector<CPlaceMeshObject*>& GetMeshObjects() const { return m_MeshObjects; }
    const std::vector<CPlaceSpriteObject*>& GetListedSpriteObjects() const { return m_ListedSprites; }
    bool AreResourcesBound() const { return m_bResourcesBound; }
    bool AreParticlesReady() const { return m_bParticlesReady; }
    bool AreMeshesReady() const { return m_bMeshesReady; }
    const CPlaceRenderFromCameraCallback& GetRenderFromCameraCallback() const { return m_RenderFromCamera; }

private:
    void BindSprites(bool delayed);
    void PrepareParticles();
    void PrepareMeshes();

    CGraphics* m_pGraphics;
    CString m_FileName;
    CPlaceSDKFileFactory m_Factory;
    ref_ptr<Particles::CZeltFileLocalManager> m_pZeltFiles;
    std::unique_ptr<CZeltLibrary> m_pZeltLibrary;
    std::unique_ptr<PlaceSDK::CPlaceDoc> m_pDocument;
    std::unique_ptr<SprFile::CSprSDKSpriteLib> m_pSpriteLib;
    ref_ptr<Scene::CScene> m_pScene;
    CPlaceRenderFromCameraCallback m_RenderFromCamera;
    std::vector<CPlaceZeltObject*> m_ZeltObjects;
    std::vector<CPlaceMeshObject*> m_MeshObjects;
    std::vector<CPlaceSpriteObject*> m_ListedSprites;
    bool m_bResourcesBound = false;
    bool m_bParticlesReady = false;
    bool m_bMeshesReady = false;
    bool m_bFirstParticleUpdate = true;
};

} // namespace PlaceFile
} // namespace Graphics
} // namespace Engine
