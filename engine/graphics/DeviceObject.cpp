#include "engine/graphics/DeviceObject.h"

#include "engine/core/Log.h"
#include "engine/graphics/Graphics.h"

namespace Engine
{
namespace Graphics
{

CDeviceObject::CDeviceObject(CGraphics* graphics) : m_nRestoreGroup(0), m_pGraphics(graphics)
{
    if (m_pGraphics)
        m_pGraphics->GetDeviceObjectManager().Add(this);
}

CDeviceObject::~CDeviceObject()
{
    if (m_pGraphics)
        m_pGraphics->GetDeviceObjectManager().Remove(this);
}

CDeviceObjectManager::~CDeviceObjectManager()
{
    if (m_Objects.empty())
        return;
    CLog::GetInstance().WriteLine("Engine::Graphics::CDeviceObjectManager() : Undeleted device objects found!");
    for (CDeviceObject* object : m_Objects)
        object->m_pGraphics = nullptr;
}

void CDeviceObjectManager::Add(CDeviceObject* object)
{
    m_Objects.push_back(object);
}

void CDeviceObjectManager::Remove(CDeviceObject* object)
{
    for (auto it = m_Objects.begin(); it != m_Objects.end(); ++it)
    {
        if (*it == object)
        {
            m_Objects.erase(it);
            return;
        }
    }
}

void CDeviceObjectManager::ReleaseAll()
{
    // An object may leave the list while it runs (its last other reference dropped); the next one
    // then moves into its place.
    size_t index = 0;
    while (index < m_Objects.size())
    {
        CDeviceObject* object = m_Objects[index];
        {
            ref_ptr<CDeviceObject> hold(object);
            object->ReleaseDeviceResources();
        }
        if (index < m_Objects.size() && m_Objects[index] == object)
            ++index;
    }
}

void CDeviceObjectManager::RestoreAll(BYTE group)
{
    // Objects made while restoring join the end of the list and are visited too.
    for (size_t index = 0; index < m_Objects.size(); ++index)
    {
        CDeviceObject* object = m_Objects[index];
        if (object->GetRestoreGroup() == group)
            object->Restore();
    }
}

} // namespace Graphics
} // namespace Engine
