/*
 * Turns place objects into controls. The "class" property, stripped of a leading "class ", is
 * looked up in the reflection registry, and an instance is made with no arguments. The instance
 * then sets itself up through CreateFromPlaceObject, using the id, text and default style gathered
 * here. For a layer, the dialog class, every clone count and every id range are checked before any
 * control exists. The children are then built in layer order under the dialog, placed relative to
 * the first object, and OnInitDialog runs last.
 */
#include "engine/controls/ControlsBuilder.h"

#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsReflection.h"
#include "engine/controls/Dialog.h"
#include "engine/controls/LocaleManager.h"
#include "engine/core/Exception.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/reflection/Reflector.h"
#include "engine/sprites/Font.h"
#include "engine/sprites/Sprite.h"
#include "placesdk/PlaceLayer.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace Engine
{
namespace Controls
{

using Graphics::PlaceFile::CPlaceLayer;
using Graphics::PlaceFile::CPlaceObject;
using Reflection::CTypeInfo;

namespace
{

// The object's class name without a leading "class ".
CString ClassName(const CPlaceObject& object)
{
    const CString& name = object.GetStringProperty("class");
    static const char PREFIX[] = "class ";
    // The array size minus its terminating NUL, so 6.
    const int prefixLength = static_cast<int>(sizeof(PREFIX) - 1);
    // Raw byte compare, so only the exact lower-case prefix with one space matches; a shorter name
    // is returned unchanged. Example: "class CButton" (13 chars) gives Mid(6, 7) = "CButton".
    if (name.GetLength() >= prefixLength && std::memcmp(name.GetString(), PREFIX, size_t(prefixLength)) == 0)
        return name.Mid(prefixLength, name.GetLength() - prefixLength);
    return name;
}

CTypeInfo* BaseControlType()
{
    return Reflection::TypeOf<CBaseControl>();
}

// The registered type of the name when it is a class derived from CBaseControl (not CBaseControl
// itself); a name no type has is refused alike.
CTypeInfo* ControlType(const CString& name)
{
    CTypeInfo* type = Reflection::GetTypeRegistry().FindTypeByName(name);
    // An unregistered name and a class outside the CBaseControl hierarchy both end here with the
    // same message.
    if (!type || !type->IsSubclassOf(BaseControlType()))
        throw CException("Class '%s' must be derived from Controls::CBaseControl", name.GetString());
    return type;
}

// The object's "clone" count (1 without one), refused above the limit and where the last id
// would leave int.
int CloneCount(const CPlaceObject& object)
{
    if (!object.HasProperty("clone"))
        return 1;
    // A count of 0 or below passes these checks and then gives no copy of the object at all in the
    // layer loop.
    const int count = object.GetIntProperty("clone");
    if (count > CControlsBuilder::MAX_CLONES)
        throw CException("Too many clones (%d) of object '%s'", count, object.GetName().GetString());
    // Without an "id" the copies all keep id 0, so no range check is needed.
    if (count > 1 && object.HasProperty("id"))
    {
        // Widened to int64_t so the sum itself cannot overflow. Example: id INT_MAX - 1 with clone
        // 3 gives INT_MAX + 1 and is refused.
        const int64_t last = int64_t(object.GetIntProperty("id")) + int64_t(count - 1);
        if (last > INT_MAX)
            throw CException("Too many clones (%d) of object '%s'", count, object.GetName().GetString());
    }
    return count;
}

} // namespace

ref_ptr<CBaseControl> CControlsBuilder::CreateControlFromPlaceObject(CPlaceObject* object, CPlaceObject* relativeTo,
                                                                     CBaseControl* parent)
{
    const CString name = ClassName(*object);
    CTypeInfo* type = ControlType(name);

    // Id 0 when absent; the layer loop leaves an id of 0 unchanged on every copy.
    const int id = object->HasProperty("id") ? object->GetIntProperty("id") : 0;

    CString text;
    if (object->HasProperty("text_id"))
    {
        const CString& textID = object->GetStringProperty("text_id");
        if (!m_pLocaleManager)
            throw CException("Controls::CControlsBuilder::CreateControlFromPlaceObject(...) : LocaleManager wasn't "
                             "found (text_id = %s)",
                             textID.GetString());
        text = m_pLocaleManager->FindString(textID.GetString());
    }
    // "text" wins over "text_id" when both are present, but the locale lookup still runs first and
    // still needs a locale manager.
    if (object->HasProperty("text"))
        text = object->GetStringProperty("text");

    const CDefaultStyleAttribute* styleAttribute = FindDefaultStyleAttribute(type);
    // Style 0 for a class with no default-style attribute.
    const uint32_t style = styleAttribute ? styleAttribute->GetStyle() : 0;

    ref_ptr<CBaseControl> control = type->CreateInstance(Reflection::CValueList()).GetValue<CBaseControl*>();
    // The control reads its own rectangle and style keywords from the object; `parent` may be
    // null.
    control->CreateFromPlaceObject(m_pControlsManager, parent, object, relativeTo, text.GetString(), style, id);
    return control;
}

ref_ptr<CDialog> CControlsBuilder::CreateControlsFromPlaceLayer(CBaseControl* parent, CPlaceLayer* layer,
                                                                CPlaceObject* relativeTo)
{
    const std::vector<PlaceSDK::CPlaceObject*>& objects = layer->GetLayer()->GetObjects();
    // An element that gives no place object counts like an empty layer.
    CPlaceObject* first = objects.empty() ? nullptr : CPlaceObject::FromElement(objects.front());
    if (!first)
        throw CException("Place layer '%s' has no objects", layer->GetName().GetString());
    // OnInitDialog needs a dialog: refused before the first control is made.
    const CString name = ClassName(*first);
    const CTypeInfo* type = ControlType(name);
    const CTypeInfo* dialogType = Reflection::TypeOf<CDialog>();
    // The exact CDialog type is accepted as well as its subclasses.
    if (type != dialogType && !type->IsSubclassOf(dialogType))
        throw CException("Class '%s' must be derived from Controls::CDialog", name.GetString());

    // The copies of every further object, checked before the dialog is made.
    std::vector<std::pair<CPlaceObject*, int>> children;
    for (size_t i = 1; i < objects.size(); ++i)
    {
        // Elements that give no place object are skipped here and never built.
        if (CPlaceObject* object = CPlaceObject::FromElement(objects[i]))
            children.emplace_back(object, CloneCount(*object));
    }

    ref_ptr<CDialog> dialog =
        static_cast<CDialog*>(CreateControlFromPlaceObject(first, relativeTo, parent).Get());
    for (const auto& [object, count] : children)
    {
        for (int j = 0; j < count; ++j)
        {
            // Every copy is built from the same object, so all copies share its rectangle and id.
            // Copy j then adds j to the id. Example: id 100 with clone 3 gives 100, 101, 102.
            ref_ptr<CBaseControl> child = CreateControlFromPlaceObject(object, first, dialog.Get());
            if (j > 0 && child->GetID() != 0)
                child->SetID(child->GetID() + j);
        }
    }
    // Runs only once every child has been created.
    dialog->OnInitDialog();
    return dialog;
}

} // namespace Controls
} // namespace Engine
