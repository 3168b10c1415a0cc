#pragma once
// The fixture of the game dialogs' and controls' tests: the controls tests' manager over the
// quad-keeping driver (800 x 600 desktop), the sprite library "spr/screens.spr" of
// DialogTestLibrary.h written by the test and mounted as the only data folder, layouts of the
// place-file builder loaded as place files, and the controls builder over the manager.

#include "engine/controls/ControlsBuilder.h"
#include "engine/placefile/PlaceFile.h"
#include "engine/placefile/PlaceFileManager.h"
#include "engine/placefile/PlaceObjects.h"
#include "tests/engine/controls/ControlsTestSupport.h"
#include "tests/game/screens/DialogTestLibrary.h"
#include "tests/support/DataFolder.h"
#include "tools/PlaceBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DialogTest
{

using namespace ControlsTest;
using Engine::Graphics::PlaceFile::CPlaceFile;
using Engine::Graphics::PlaceFile::CPlaceObject;
using Strings = std::vector<std::string>;

class DialogFixture : public ParentFixture
{
protected:
    DialogFixture() : m_Builder(&m_Manager) {}

    void SetUp() override
    {
        const SprTest::Bytes library = DialogLibrary();
        m_Data.Write("spr/screens.spr", std::string(library.begin(), library.end()));
    }
    void TearDown() override
    {
        // The controls keep plain pointers to the objects: they go before the file.
        NewParent();
        const std::vector<ref_ptr<CBaseControl>> top = m_Manager.GetDesktop()->GetChildren();
        for (const ref_ptr<CBaseControl>& child : top)
            if (child.Get() != m_pParent.Get())
                child->Destroy();
        m_pFile.Reset();
    }

    // Loads a layout of the builder's statements after the header, under a name of its own.
    void Load(const std::string& layout)
    {
        const std::vector<uint8_t> bytes = PlaceBuild::BuildPlace(LayoutHeader() + layout);
        const std::string name = Text("place/screens%d.place", ++m_nLoads);
        m_Data.Write(name, std::string(bytes.begin(), bytes.end()));
        m_pFile = m_Graphics.GetPlaceFileManager()->LoadPlaceFile(name.c_str());
        ASSERT_TRUE(m_pFile);
    }
    CPlaceObject& Object(const char* name, const char* layer = "l") { return m_pFile->GetLayer(layer).GetObject(name); }

    // A control of the class made from the object under `parent` (the parent probe when null).
    template <class CONTROL>
    ref_ptr<CONTROL> Build(const char* object, uint32_t style, CBaseControl* parent = nullptr,
                           CPlaceObject* relativeTo = nullptr, const char* text = "", int id = 0)
    {
        ref_ptr<CONTROL> control = new CONTROL();
        control->CreateFromPlaceObject(&m_Manager, parent ? parent : m_pParent.Get(), &Object(object), relativeTo, text,
                                       style, id);
        return control;
    }

    // The quads drawn since the last call.
    Strings Drawn()
    {
        Strings out = m_Graphics.Described();
        m_Graphics.draws.clear();
        return out;
    }

    Tests::CDataFolder m_Data;
    ref_ptr<CPlaceFile> m_pFile;
    Engine::Controls::CControlsBuilder m_Builder;
    int m_nLoads = 0;
};

} // namespace DialogTest
