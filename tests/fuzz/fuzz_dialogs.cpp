// Reads the input as a whole ".place" file into a place file of the engine, as the place-file
// manager loads one, and has the controls builder make a dialog of every layer under the desktop
// of a controls manager, with a locale manager for "text_id" and, in the data folder, the sample
// dialog's sprite library ("spr/dialog.spr"). Bad input may only throw Engine::CException (the
// place SDK's exceptions derive from it) or the integer 1 of the scene and reflection refusals.
// A dialog that was made has the children its layer asks for ("clone" copies included), each
// under it; it gets a font, is drawn, clicked and keyed through (Tab, Space, Enter) and drawn
// again. Then every control under the desktop is destroyed, which leaves the desktop without
// children and without a destroyed control in a role, before the place file goes: nothing may be
// left alive (LeakSanitizer), and no control may reach an object that has gone (AddressSanitizer).

#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/ControlsReflection.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/Dialog.h"
#include "engine/controls/LocaleManager.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/graphics/Window.h"
#include "engine/placefile/PlaceFile.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/reflection/Registration.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceLayer.h"
#include "tests/engine/controls/SampleDialogSupport.h"
#include "tests/engine/sprites/FontTestSupport.h"
#include "tests/support/DataFolder.h"
#include "tests/support/ScriptedInput.h"
#include "tools/PlaceBuilder.h"

#include "FuzzDocumentChecks.h"

#include <string>
#include <vector>

namespace
{

using Engine::ref_ptr;
using FuzzDocument::Check;
using Engine::Controls::CBaseControl;
using Engine::Controls::CDialog;
using Engine::Graphics::PlaceFile::CPlaceFile;
using Engine::Graphics::PlaceFile::CPlaceLayer;
using Engine::Graphics::PlaceFile::CPlaceObject;

// Made once: the locale of the sample's text ids, read from the data folder.
Engine::CLocaleManager* g_pLocale = nullptr;

// The number of controls a layer's further objects give: each its "clone" count (at least 0), or
// one without it. Asked only of a layer the builder made a dialog of, so every count reads.
int ExpectedChildren(const CPlaceLayer& layer)
{
    const std::vector<PlaceSDK::CPlaceObject*>& objects = layer.GetLayer()->GetObjects();
    int count = 0;
    for (size_t i = 1; i < objects.size(); ++i)
    {
        const CPlaceObject* object = CPlaceObject::FromElement(objects[i]);
        if (!object)
            continue;
        const int clones = object->HasProperty("clone") ? object->GetIntProperty("clone") : 1;
        count += clones > 0 ? clones : 0;
    }
    return count;
}

// A controls manager with its desktop over the null driver and scripted input, and a font of
// 8 x 8 glyphs for the dialogs' texts.
struct SScreen
{
    SScreen() : m_Window(&m_Input), m_Graphics(800, 600, &m_Window), m_Manager(&m_Graphics)
    {
        m_Manager.Create(&m_Graphics);
        const std::u16string characters = u" ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789?:.,";
        ref_ptr<FontTest::CSprFile> file =
            FontTest::MakeGlyphFile(&m_Graphics, "glyphs", FontTest::SameSizes(characters.size(), 8, 8));
        m_pFont = m_Graphics.CreateFont(file.Get(), FontTest::Describe(characters));
    }

    void Frame(int x, int y, bool left)
    {
        m_Input.Poll(x, y, left);
        m_Manager.ProcessInput();
    }
    void Press(int key)
    {
        m_Input.Key(Engine::Controls::KEY_RECORD_DOWN, key);
        m_Input.Key(Engine::Controls::KEY_RECORD_UP, key);
        m_Manager.ProcessInput();
    }
    void Draw(double time)
    {
        m_Manager.Update(time, 0.1);
        m_Manager.DrawControl(nullptr, nullptr);
    }

    // A click on the dialog's middle and on its first child's, the keys, and a drawing between.
    void TryOut(CDialog& dialog)
    {
        dialog.SetFont(m_pFont.Get(), true);
        Draw(1.0);
        for (CBaseControl* control : {static_cast<CBaseControl*>(&dialog),
                                      dialog.GetChildCount() ? dialog.GetChildren().front().Get() : nullptr})
        {
            if (!control)
                continue;
            const Engine::Geometry::CRect rect = control->GetScreenRect();
            const int x = rect.left / 2 + rect.right / 2;
            const int y = rect.top / 2 + rect.bottom / 2;
            Frame(x, y, true);
            Frame(x, y, false);
        }
        Press(Engine::Controls::KEY_TAB);
        Press(Engine::Controls::KEY_SPACE);
        Draw(1.5);
        Press(Engine::Controls::KEY_ENTER);
        Draw(2.0);
    }

    // Every control under the desktop goes; no destroyed control keeps a role.
    void DestroyAll()
    {
        ref_ptr<Engine::Controls::CDesktop> desktop = m_Manager.GetDesktop();
        const std::vector<ref_ptr<CBaseControl>> controls = desktop->GetChildren();
        for (const ref_ptr<CBaseControl>& control : controls)
            control->Destroy();
        Check(desktop->GetChildCount() == 0);
        for (CBaseControl* role : {m_Manager.GetFocus(), m_Manager.GetCapture(), m_Manager.GetHover(),
                                   m_Manager.GetModalControl(), m_Manager.GetCaretOwner()})
            Check(role == nullptr || role == desktop.Get());
    }

    Tests::CScriptedInput m_Input;
    Engine::CWindow m_Window;
    DialogSample::CSizedNullGraphics m_Graphics;
    Engine::Controls::CControlsManager m_Manager;
    ref_ptr<Engine::Graphics::CFont> m_pFont;
};

// The place file read from the bytes and bound; null when it is refused.
ref_ptr<CPlaceFile> ReadPlaceFile(SScreen& screen, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> copy(data, data + size);
    Engine::CMemoryFile bytes(copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size()));
    ref_ptr<CPlaceFile> file = new CPlaceFile(&screen.m_Graphics, "place/fuzz.place", nullptr);
    try
    {
        file->Read(bytes);
        file->Bind(false);
        return file;
    }
    catch (const Engine::CException&)
    {
    }
    catch (int)
    {
    }
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace Engine::Reflection;
    CRegistrationList registrations;
    PlaceBuild::AddRegistrations(registrations);
    Engine::Controls::AddControlsRegistrations(registrations);
    RegisterAll(registrations);

    // The folder lives as long as the process; it is removed at exit.
    static Tests::CDataFolder folder;
    const SprTest::Bytes library = DialogSample::Library();
    folder.Write("spr/dialog.spr", std::string(library.begin(), library.end()));
    folder.Write("Locale.xml", DialogSample::LOCALE_XML);
    g_pLocale = new Engine::CLocaleManager();
    g_pLocale->Load("Locale.xml");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SScreen screen;
    ref_ptr<CPlaceFile> file = ReadPlaceFile(screen, data, size);
    if (!file)
        return 0;

    Engine::Controls::CControlsBuilder builder(&screen.m_Manager, g_pLocale);
    ref_ptr<Engine::Controls::CDesktop> desktop = screen.m_Manager.GetDesktop();
    for (PlaceSDK::CPlaceLayer* element : file->GetDocument().GetLayers())
    {
        auto* layer = static_cast<CPlaceLayer*>(element->GetUserData());
        if (!layer)
            continue;
        ref_ptr<CDialog> dialog;
        try
        {
            dialog = builder.CreateControlsFromPlaceLayer(desktop.Get(), layer, nullptr);
        }
        catch (const Engine::CException&)
        {
        }
        catch (int)
        {
        }
        if (!dialog)
            continue;
        Check(dialog->GetParent().Get() == desktop.Get());
        Check(dialog->GetChildCount() == ExpectedChildren(*layer));
        for (const ref_ptr<CBaseControl>& child : dialog->GetChildren())
            Check(child->GetParent().Get() == dialog.Get());
        screen.TryOut(*dialog);
    }
    screen.Draw(3.0);
    screen.DestroyAll();
    return 0;
}
