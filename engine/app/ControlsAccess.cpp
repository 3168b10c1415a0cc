// The controls service of the standard application, and the application's side of the controls'
// access to the input manager (the clipboard side is in ApplicationDesktop.cpp).

#include "engine/app/ControlsAccess.h"

#include "engine/app/Application.h"
#include "engine/app/StdApplication.h"
#include "engine/controls/Desktop.h"

namespace Engine
{

namespace Controls
{
void CControlsManagerService::DestroyDesktop()
{
    // The desktop is taken into a ref_ptr before Destroy runs, and only a desktop that still has a
    // reference is destroyed.
    ref_ptr<CDesktop> desktop = m_Manager.GetDesktop();
    if (desktop && desktop->GetRefCount() > 0)
        m_Manager.Destroy(desktop.Get());
}
} // namespace Controls

Controls::IControlsManagerService* CStdApplication::CreateControlsManager(Graphics::CGraphics* graphics)
{
    // The manager is built on this graphics object here, and the object is passed again when
    // Create runs in the second stage.
    return new Controls::CControlsManagerService(graphics);
}

Controls::IControlsBuilderService* CStdApplication::CreateControlsBuilder(Controls::IControlsManagerService* manager)
{
    // The builder needs the concrete CControlsManager, so a manager service of any other type
    // yields no builder (null).
    auto* service = dynamic_cast<Controls::CControlsManagerService*>(manager);
    return service ? new Controls::CControlsBuilderService(&service->GetManager()) : nullptr;
}

const BYTE* CApplication::GetKeyTable()
{
    // These methods forward to the input manager's keyboard and mouse, so m_pInputManager must
    // exist before the controls call any of them.
    return m_pInputManager->GetKeyboard().GetKeys();
}

int CApplication::GetKeyRecordCount()
{
    return static_cast<int>(m_pInputManager->GetKeyboard().GetEvents().size());
}

Controls::SKeyRecord CApplication::GetKeyRecord(int index)
{
    // The index is not range-checked here; callers must keep it between 0 and GetKeyRecordCount()
    // - 1.
    const Input::SKeyboardEvent& event = m_pInputManager->GetKeyboard().GetEvents()[size_t(index)];
    Controls::SKeyRecord record;
    // Only the kind, key and character are copied into the record handed to the controls.
    record.m_nKind = event.m_nKind;
    record.m_nKey = event.m_nKey;
    record.m_Char = event.m_Char;
    return record;
}

void CApplication::ClearKeyRecords()
{
    m_pInputManager->GetKeyboard().GetEvents().clear();
}

bool CApplication::IsMouseButtonDown(int button)
{
    return m_pInputManager->GetMouse().IsButtonDown(button);
}

bool CApplication::WasMouseButtonDown(int button)
{
    return m_pInputManager->GetMouse().WasButtonDown(button);
}

void CApplication::GetMousePosition(int& x, int& y)
{
    x = m_pInputManager->GetMouse().GetX();
    y = m_pInputManager->GetMouse().GetY();
}

void CApplication::GetMouseMovement(int& dx, int& dy)
{
    dx = m_pInputManager->GetMouse().GetDX();
    dy = m_pInputManager->GetMouse().GetDY();
}

} // namespace Engine
