#pragma once
// The application's controls service: the controls manager of engine/controls behind the
// interface the application frame drives (ApplicationServices.h).

#include "engine/app/ApplicationServices.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/ControlsManager.h"

namespace Engine
{
namespace Controls
{

class CControlsManagerService : public IControlsManagerService
{
public:
    explicit CControlsManagerService(Graphics::CGraphics* graphics) : m_Manager(graphics) {}

    bool Create(Graphics::CGraphics* graphics) override { return m_Manager.Create(graphics); }
    void ProcessInput() override { m_Manager.ProcessInput(); }
    void Update(double time, double elapsed) override { m_Manager.Update(time, elapsed); }
    bool HasCapture() override { return m_Manager.GetCapture() != nullptr; }
    void CancelCapture() override { m_Manager.SetCapture(nullptr, true); }
    void DestroyDesktop() override;

    CControlsManager& GetManager() { return m_Manager; }
    // Hands the font to the manager, which holds it weakly; the service keeps it alive.
    void SetSymbolFont(Graphics::CFont* font)
    {
        m_pSymbolFont = font;
        m_Manager.SetSymbolFont(font);
    }

private:
    CControlsManager m_Manager;
    ref_ptr<Graphics::CFont> m_pSymbolFont;
};

// The application's controls-builder service: the builder bound to the controls service's
// manager. It starts without a locale manager; the game hands it one (SetLocaleManager).
class CControlsBuilderService : public IControlsBuilderService
{
public:
    explicit CControlsBuilderService(CControlsManager* manager) : m_Builder(manager) {}

    CControlsBuilder& GetBuilder() { return m_Builder; }

private:
    CControlsBuilder m_Builder;
};

} // namespace Controls
} // namespace Engine
