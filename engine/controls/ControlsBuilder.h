#pragma once
// Controls made from place files: one place object gives one control of the class its "class"
// property names (created through the reflection registry), and one place layer gives a dialog,
// its first object the dialog and every further object a child ("clone" copies each, with
// consecutive ids). The objects' "id", "text" and "text_id" properties give the ids and texts,
// the class's default-style attribute the style, and the control reads its style keywords itself.

#include "engine/core/Referenced.h"

namespace Engine
{
class CLocaleManager;

namespace Graphics
{
namespace PlaceFile
{
class CPlaceLayer;
class CPlaceObject;
} // namespace PlaceFile
} // namespace Graphics

namespace Controls
{

class CBaseControl;
class CControlsManager;
class CDialog;

class CControlsBuilder
{
public:
    // The most copies one object of a layer may give.
    static constexpr int MAX_CLONES = 1024;

    // The locale manager may be null; objects with "text_id" then fail.
    explicit CControlsBuilder(CControlsManager* manager, CLocaleManager* localeManager = nullptr)
        : m_pControlsManager(manager), m_pLocaleManager(localeManager)
    {
    }

    CControlsManager* GetControlsManager() const { return m_pControlsManager; }
    CLocaleManager* GetLocaleManager() const { return m_pLocaleManager; }
    void SetLocaleManager(CLocaleManager* localeManager) { m_pLocaleManager = localeManager; }

    // A new control under `parent` (may be null) over the object's rectangle, relative to the
    // top-left of `relativeTo` when given. Throws Engine::CException for a class that names no
    // control class and for a "text_id" without a locale manager; the locale manager's and the
    // registry's exceptions pass through. Nothing is created when it throws.
    ref_ptr<CBaseControl> CreateControlFromPlaceObject(Graphics::PlaceFile::CPlaceObject* object,
                                                       Graphics::PlaceFile::CPlaceObject* relativeTo,
                                                       CBaseControl* parent);

    // The dialog of the layer's first object under `parent`, with the further objects as its
    // children placed relative to the first object, then OnInitDialog. A layer without objects, a
    // first object whose class is not a dialog and a "clone" above MAX_CLONES (or ids beyond int)
    // are refused before anything is created; an exception for a later object's control leaves
    // the dialog and the children made so far in the tree, without OnInitDialog.
    ref_ptr<CDialog> CreateControlsFromPlaceLayer(CBaseControl* parent, Graphics::PlaceFile::CPlaceLayer* layer,
                                                  Graphics::PlaceFile::CPlaceObject* relativeTo);

private:
    CControlsManager* m_pControlsManager;
    CLocaleManager* m_pLocaleManager;
};

} // namespace Controls
} // namespace Engine
