#pragma once
// Device objects: every resource that lives in the graphics API (vertex and index buffers,
// textures, render targets, shaders). Each registers with the device-object list of its graphics
// object from construction to destruction, so that a driver can drop and re-create all of them
// when the device is lost or the video mode changes.

#include "engine/core/Referenced.h"

#include <vector>

namespace Engine
{
namespace Graphics
{

class CGraphics;
class CDeviceObjectManager;

class CDeviceObject : public CReferenced
{
public:
    // Appends the object to the graphics object's list (no list without a graphics object).
    explicit CDeviceObject(CGraphics* graphics);
    // Leaves the list.
    ~CDeviceObject() override;
    CDeviceObject(const CDeviceObject&) = delete;
    CDeviceObject& operator=(const CDeviceObject&) = delete;

    // Drops the API object before a device reset or a mode change.
    virtual void ReleaseDeviceResources() {}
    // After a reset; empty in every class.
    virtual void OnDeviceReset() {}
    // Creates the API object again.
    virtual void Restore() {}

    BYTE GetRestoreGroup() const { return m_nRestoreGroup; }
    void SetRestoreGroup(BYTE group) { m_nRestoreGroup = group; }
    // The owning graphics object; null once it is gone while this object was left over.
    CGraphics* GetGraphics() const { return m_pGraphics; }

protected:
    BYTE m_nRestoreGroup;
    CGraphics* m_pGraphics;

private:
    friend class CDeviceObjectManager;
};

// The list of live device objects, in creation order. It holds no references.
class CDeviceObjectManager
{
public:
    CDeviceObjectManager() = default;
    // Logs objects still alive ("Undeleted device objects found!"). They are detached from the
    // graphics object, so that releasing one later does not reach the list that is gone.
    ~CDeviceObjectManager();
    CDeviceObjectManager(const CDeviceObjectManager&) = delete;
    CDeviceObjectManager& operator=(const CDeviceObjectManager&) = delete;

    void Add(CDeviceObject* object);
    // Removes the first entry equal to `object`, closing the gap.
    void Remove(CDeviceObject* object);

    // ReleaseDeviceResources of every object in list order, each held by a temporary reference
    // while it runs.
    void ReleaseAll();
    // Restore of every object whose restore group is `group`.
    void RestoreAll(BYTE group);

    size_t GetCount() const { return m_Objects.size(); }
    CDeviceObject* GetAt(size_t index) const { return m_Objects[index]; }

private:
    std::vector<CDeviceObject*> m_Objects;
};

} // namespace Graphics
} // namespace Engine
