// The application's view of the graphics object's place-file manager: files loaded with the
// delayed flag are finished by the loading run (one item per held file), and the live files are
// named in the resource report.
#include "AppTestSupport.h"

#include "engine/app/ApplicationMain.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/placefile/PlaceFileManager.h"
#include "tools/PlaceBuilder.h"

#include <gtest/gtest.h>

namespace AppTest
{
namespace
{

using Engine::ref_ptr;
using Engine::Graphics::PlaceFile::CPlaceFile;

class PlaceFileLoading : public CManagedFilesFixture
{
protected:
    void SetUp() override
    {
        CManagedFilesFixture::SetUp();
        for (const char* name : {"place/menu.place", "place/game.place"})
        {
            const std::vector<uint8_t> bytes = PlaceBuild::BuildPlace("layer l\nobject point p\n");
            m_Files.Write(name, std::string(bytes.begin(), bytes.end()));
        }
    }
};

TEST_F(PlaceFileLoading, TheLoadingRunFinishesEveryDelayedPlaceFile)
{
    ref_ptr<CPlaceFile> menu = m_pGraphics->GetPlaceFileManager()->LoadPlaceFile("place/menu.place", true);
    ref_ptr<CPlaceFile> game = m_pGraphics->GetPlaceFileManager()->LoadPlaceFile("place/game.place", true);
    EXPECT_FALSE(menu->AreParticlesReady());
    EXPECT_FALSE(game->AreMeshesReady());

    m_App.LoadDelayedResources(true, 0.0);

    // Two files, two items, three frames.
    EXPECT_EQ(m_App.m_LoadingProgress, (std::vector<float>{0.0f, 0.5f, 1.0f}));
    for (const ref_ptr<CPlaceFile>& file : {menu, game})
    {
        EXPECT_TRUE(file->AreParticlesReady());
        EXPECT_TRUE(file->AreMeshesReady());
    }
}

TEST_F(PlaceFileLoading, TheResourceReportListsTheLivePlaceFiles)
{
    ref_ptr<CPlaceFile> menu = m_pGraphics->GetPlaceFileManager()->LoadPlaceFile("PLACE\\Menu.place", false);
    m_App.ReportResources();
    EXPECT_TRUE(m_Log.Contains("[PlaceFileManager begin]")) << m_Log.Text();
    EXPECT_TRUE(m_Log.Contains("'place/menu.place'")) << m_Log.Text();
}

// The program's registration pass (run in a child, where nothing was registered before) declares
// the custom property value types of place documents and the mesh-modifier bases, so that the
// game formats and parses property values and reads mesh objects, and the controls, so that the
// controls builder makes dialogs by class name.
TEST(ApplicationRegistrations, TheProgramsPassDeclaresThePlacePropertyTypesAndModifierBases)
{
    const int result = RunInChild([] {
        // Without an application the entry point ends after the registrations.
        if (Engine::ApplicationMain(nullptr, "", nullptr) != -1)
            return 2;
        Engine::Reflection::CTypeRegistry& registry = Engine::Reflection::GetTypeRegistry();
        for (const char* name : {"PlaceSDK::CPlaceCustomPropertyEnum", "PlaceSDK::CPlaceCustomPropertyFlags",
                                 "PlaceSDK::CPlaceCustomPropertyObject", "PlaceSDK::CPlaceBaseMeshModifier",
                                 "Engine::Controls::CDialog", "Engine::Controls::CButton"})
        {
            if (!registry.FindTypeByName(name))
                return 3;
        }
        return 0;
    });
    EXPECT_EQ(result, 0);
}

} // namespace
} // namespace AppTest
