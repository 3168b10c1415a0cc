#pragma once
// Scenes and sub-scenes. A scene is the animation of one place file: a named list of sub-scenes
// and a playback block that maps the screen's running time onto the scene's time line (range,
// rate, looping, direction). A sub-scene is a named group of animatables that can be switched off.
// Scenes are read from and written to chunked archives ('SCEN', 'SBSC', 0x5CE0) with the
// object-graph form of the class directory.
//
// Front door of engine/scene, which also holds reference targets with their links and change
// messages (ReferenceTarget.h), animatable objects whose reflected properties are bound to
// controllers (Animatable.h), the controllers (Controller.h and the *Controller*.h files), the class
// directory with the object-graph archives and default controllers (ClassDir.h) and the one-shot
// time curves of Engine::KeyFramer (OneTimeCurves.h). Uses the engine core and reflection. Used by
// placesdk and its two subfolders, engine/placefile, engine/app and game/. Start reading at
// ReferenceTarget.h, then Animatable.h.

#include "engine/scene/Animatable.h"

#include <vector>

namespace Engine
{
namespace Scene
{

class CScene;

// The playback block of a scene.
class CPlaybackTime
{
public:
    enum EMode : uint32_t
    {
        MODE_FORWARD = 0,
        MODE_REVERSE = 1,
        MODE_PING_PONG = 2,
    };

    // Scene time of the given time: wrapped into the range (unless endless) and run forwards,
    // backwards or to and fro. A range without length leaves the time unwrapped.
    double Map(double time) const;
    // ENDLESS_TIME when endless, else the range end.
    double GetTimeRangeEnd() const;
    // Chunk 0x5CE0: range, rate, mode, endless. Reading skips a chunk of another id first.
    void Serialize(CArchive& archive);

    double m_fTime = 0.0;
    float m_fRate = 5.0f;
    double m_fRangeStart = 0.0;
    double m_fRangeEnd = 50.0;
    uint32_t m_nMode = MODE_FORWARD;
    double m_fMappedTime = 0.0;
    bool m_bEndless = false;
};

// What scenes and sub-scenes share: a name and a list of items (strong references) that are
// their sub-anims. Items are listed once; adding links an item and tells it (message 19).
template <class T>
class CAnimatableContainer : public CAnimatable
{
public:
    explicit CAnimatableContainer(const char* name) : m_Name(name) {}

    CString GetName() const override { return m_Name; }
    int GetSubAnimCount() const override { return static_cast<int>(m_Items.size()); }
    ref_ptr<CAnimatable> GetSubAnim(int index) const override;
    // The item's name.
    CString GetSubAnimName(int index) const override;

    // The name's characters, null for an empty name.
    virtual const char* GetNameText() const { return m_Name.IsEmpty() ? nullptr : m_Name.GetString(); }
    virtual void SetName(const char* name) { m_Name = name ? name : ""; }

    // The index of the first entry holding the item (dead entries count as none), or -1.
    int FindItem(const CAnimatable* item) const;
    // Removes item 0 until none is left.
    void ClearItems();

protected:
    bool HasOldBindingChunk() const override { return false; }
    // Refuses none and items listed already.
    bool AddItem(T* item);

    std::vector<ref_ptr<T>> m_Items;
    CString m_Name;
};

class CSubScene : public CAnimatableContainer<CAnimatable>
{
public:
    // A record carried through archives; nothing uses it.
    struct SRecord
    {
        CString m_Name;
        double m_fFirst;
        double m_fSecond;
    };

    CSubScene();
    ~CSubScene() override;

    // The body of a sub-scene as the scene hands it down with its version (see Scene.cpp).
    bool Serialize(CArchive& archive, uint32_t version) override;
    // A change of an item (message 16) is shown at once at the owning scene's mapped time.
    int NotifyRefChanged(CReferenceTarget* from, int message) override;
    // Cuts every link and lets the items go, as the destructor does: a sub-scene that a file made
    // an item of itself (or of its own items) would otherwise keep itself alive.
    void DeleteAllReferences() override;

    // Item i leaves the list and is told, then its links are cut.
    void DeleteSubAnim(int index) override;
    virtual ref_ptr<CAnimatable> GetAnimatable(int index) const { return GetSubAnim(index); }

    bool AddAnimatable(CAnimatable* item) { return AddItem(item); }
    // Sets the time of the item (all items without one), unless an evaluation runs already.
    void ReevaluateChanged(CAnimatable* item, double time);
    // The scene the sub-scene belongs to (its first dependent), or null.
    CScene* GetScene() const;

    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }

    double m_fStoredValue = 10.0;
    std::vector<SRecord> m_Records;

private:
    void ReadInlineItem(CArchive& archive, uint32_t version);

    bool m_bEnabled = true;
};

class CScene : public CAnimatableContainer<CSubScene>
{
public:
    CScene();
    ~CScene() override;

    // A changed sub-scene has its items set to the scene's mapped time.
    int NotifyRefChanged(CReferenceTarget* from, int message) override;
    // The per-frame evaluation: the time mapped through the playback block goes to every item of
    // every enabled sub-scene; constant controllers are skipped.
    void SetTime(double time) override;

    // Sub-scene i has its links cut, then leaves the list; the dependents are told.
    void DeleteSubAnim(int index) override;

    // Writes or reads the whole scene (chunk 'SCEN'); the class directory's object table is
    // emptied before and after. Reading throws CException "Scene.h serialization error: File ID
    // Wrong or Old File Version" for another chunk or a version below 257.
    bool SerializeScene(CArchive& archive);
    // The load-time evaluation: every controller applied at the time, for enabled and disabled
    // sub-scenes alike.
    void SetSubScenesTime(double time);
    bool AddSubScene(CSubScene* item) { return AddItem(item); }
    CSubScene* GetSubScene(int index) const { return m_Items[static_cast<size_t>(index)].Get(); }

    CPlaybackTime m_PlaybackTime;
};

extern template class CAnimatableContainer<CAnimatable>;
extern template class CAnimatableContainer<CSubScene>;

} // namespace Scene
} // namespace Engine
