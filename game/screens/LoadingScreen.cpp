// The game's loading frames, from the layout "place/loading.place": the bar with the text
// "LOADING_LINE" during the load after the splash, else a spinner on black turning 1.5 radians a
// second with the engine timer (nothing at all after a full preload, unless the driver reloads).
#include "game/screens/GameApplication.h"

#include "engine/app/SystemTimer.h"
#include "engine/controls/LocaleManager.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Graphics.h"
#include "engine/placefile/PlaceFile.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/TextRenderer.h"
#include "placesdk/PlaceObject.h"
#include "placesdk/PlaceRect.h"

#include <cmath>

using namespace Engine::Graphics;

namespace
{
constexpr uint32_t TEXT_CENTRED = 0x21;
constexpr double SPINNER_RADIANS_PER_SECOND = 1.5;
} // namespace

void CGameApplication::DrawLoadingScreen(float progress, bool reload)
{
    PlaceFile::CPlaceFile& place = *m_pLoadingPlace;
    Engine::Graphics::CGraphics* graphics = GetGraphics();
    if (m_bLoadingBar)
    {
        place.GetLayer("bg").Draw(0.0f, 0.0f, 1.0f);
        graphics->SetBlendPair(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
        graphics->EnableAlphaBlend();

        // The fill grows from the left edge of the layer's first object.
        PlaceFile::CPlaceLayer& lineBackground = place.GetLayer("line_bg");
        const std::vector<PlaceSDK::CPlaceObject*>& objects = lineBackground.GetLayer()->GetObjects();
        if (objects.empty())
            throw Engine::CException("Can't find object '%s' in place layer '%s'", "(first)", "line_bg");
        PlaceFile::CPlaceSpriteObject& fill = PlaceFile::CPlaceObject::FromElement(objects[0])->AsSpriteObject();
        if (CSprite* sprite = fill.GetSprite())
        {
            int width = 0;
            int height = 0;
            sprite->GetFrameSize(width, height);
            const PlaceSDK::CPlaceRect& rect = fill.GetObject()->GetRect();
            const int left = static_cast<int>(
                std::floor(rect.m_Position.x - rect.m_Scale.x * rect.m_Size.x * rect.m_Pivot.x + 0.5f));
            const int top = static_cast<int>(
                std::floor(rect.m_Position.y - rect.m_Scale.y * rect.m_Size.y * rect.m_Pivot.y + 0.5f));
            sprite->DrawRegion(left, top, static_cast<float>(width) * progress, static_cast<float>(height));
        }
        place.GetLayer("line").Draw(0.0f, 0.0f, 1.0f);

        const PlaceFile::CPlaceObject& box = lineBackground.GetObject("line_bg1");
        const int x = box.GetLeft() + box.GetWidth() / 2;
        const int y = box.GetTop() + box.GetHeight() / 2;
        if (!CGameApplicationBase::m_pLocaleManager)
            throw Engine::CException("CGameApplication::DrawLoadingScreen(...) : FAILED : No locale manager");
        const Engine::CString& text = CGameApplicationBase::m_pLocaleManager->FindString("LOADING_LINE");
        CTextRenderer renderer(graphics);
        renderer.SetFont(m_pLoadingFont.Get());
        renderer.DrawTextUTF8(static_cast<float>(x), static_cast<float>(y), text.GetString(), -1, 0.0f, 0.0f, 1.0f,
                              1.0f, TEXT_CENTRED, 0);
        return;
    }
    if (m_bPreloadAll && !reload)
        return;
    graphics->SetClearColor(Engine::CColor(0.0f, 0.0f, 0.0f, 1.0f));
    graphics->gClear(CLEAR_COLOR);
    PlaceFile::CPlaceObject& spinner = place.GetLayer("line2").GetObject("line2");
    spinner.GetObject()->GetRect().m_fAngle =
        static_cast<float>(SPINNER_RADIANS_PER_SECOND * Engine::CSystemTimer::GetInstance().GetSeconds());
    spinner.Draw(0.0f, 0.0f, false, 1.0f);
}
