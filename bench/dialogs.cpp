// A dialog of 200 controls made by the controls builder from one place layer (the layout written
// by the place-file builder, loaded as a place file with the sample dialog's sprite library), on
// a driver that draws nothing: the dialog on its panel picture and 199 children in a grid of
// statics with locale texts, push, check and radio buttons with four-frame sprites, edits and
// sliders, with a font of 8 x 8 glyphs.
//  - BuildDialog: CreateControlsFromPlaceLayer under the desktop (class lookup, default style,
//    creation through the registry, the rectangle, texts and style keywords of every control),
//    in dialogs per second; taking the dialog down again is not timed;
//  - DrawDialog: the built dialog drawn by the controls manager, in frames per second;
//  - OpenDrawClose: built, given its font, drawn once and destroyed, in dialogs per second.
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/ControlsReflection.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/Dialog.h"
#include "engine/controls/LocaleManager.h"
#include "engine/graphics/Window.h"
#include "engine/placefile/PlaceFile.h"
#include "engine/placefile/PlaceFileManager.h"
#include "engine/reflection/Registration.h"
#include "tests/engine/controls/SampleDialogSupport.h"
#include "tests/engine/sprites/FontTestSupport.h"
#include "tests/support/DataFolder.h"
#include "tests/support/ScriptedInput.h"
#include "tools/PlaceBuilder.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace Engine;
using namespace Engine::Controls;
using Engine::Graphics::PlaceFile::CPlaceFile;

constexpr int CONTROLS = 200;
constexpr int COLUMNS = 14;

// The layout: the dialog, then its children row by row, cycling through six kinds.
std::string Layout()
{
    std::ostringstream text;
    text << "file spr/dialog.spr\nsprite panel\nsprite push\nsprite radio\nsprite check\n"
            "declare class string\ndeclare id int\ndeclare text string\ndeclare text_id string\n"
            "declare visible bool\ndeclare group bool\ndeclare radio bool\ndeclare check bool\n"
            "declare border bool\ndeclare caption bool\ndeclare default bool\n"
            "layer big\nobject sprite dialog at=10,10 size=780,580 pivot=0,0 sprite=panel\n"
            "value class Engine::Controls::CDialog\nvalue text_id WINDOW_TITLE\nvalue visible true\n"
            "value caption true\nvalue border true\n";
    const char* const texts[] = {"OK", "CANCEL", "YES", "NO", "MUSIC", "FULL_SCREEN"};
    for (int i = 1; i < CONTROLS; ++i)
    {
        const int x = 20 + ((i - 1) % COLUMNS) * 54;
        const int y = 40 + ((i - 1) / COLUMNS) * 36;
        const char* sprite = i % 6 == 1 ? "push" : i % 6 == 2 ? "check" : i % 6 == 3 ? "radio" : nullptr;
        if (sprite)
            text << "object sprite c" << i << " at=" << x << "," << y << " size=50,32 pivot=0,0 sprite=" << sprite
                 << "\nvalue class Engine::Controls::CButton\nvalue id " << i << "\nvalue text_id " << texts[i % 6]
                 << "\n" << (i % 6 == 2 ? "value check true\n" : i % 6 == 3 ? "value radio true\n" : "")
                 << (i % 12 == 3 ? "value group true\n" : "") << (i == 1 ? "value default true\n" : "");
        else
            text << "object point c" << i << " at=" << x << "," << y << " size=50,32 pivot=0,0\n"
                 << (i % 6 == 4   ? "value class Engine::Controls::CStatic\nvalue text_id MUSIC\n"
                     : i % 6 == 5 ? "value class Engine::Controls::CEdit\nvalue text abc\nvalue border true\n"
                                  : "value class Engine::Controls::CSlider\n")
                 << "value id " << i << "\n";
    }
    return text.str();
}

class CDialogBench
{
public:
    CDialogBench() : m_Window(&m_Input), m_Graphics(800, 600, &m_Window), m_Manager(&m_Graphics)
    {
        static const bool registered = [] {
            Reflection::CRegistrationList list;
            PlaceBuild::AddRegistrations(list);
            AddControlsRegistrations(list);
            Reflection::RegisterAll(list);
            return true;
        }();
        (void)registered;
        m_Manager.Create(&m_Graphics);
        const SprTest::Bytes library = DialogSample::Library();
        m_Files.Write("spr/dialog.spr", std::string(library.begin(), library.end()));
        m_Files.Write("Locale.xml", DialogSample::LOCALE_XML);
        m_Locale.Load("Locale.xml");
        const std::vector<uint8_t> place = PlaceBuild::BuildPlace(Layout());
        m_Files.Write("place/big.place", std::string(place.begin(), place.end()));
        m_pFile = m_Graphics.GetPlaceFileManager()->LoadPlaceFile("place/big.place");

        const std::u16string characters = u" ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        ref_ptr<FontTest::CSprFile> glyphs =
            FontTest::MakeGlyphFile(&m_Graphics, "glyphs", FontTest::SameSizes(characters.size(), 8, 8));
        m_pFont = m_Graphics.CreateFont(glyphs.Get(), FontTest::Describe(characters));
    }
    ~CDialogBench()
    {
        // The controls keep plain pointers to the place objects: they go before the file.
        for (const ref_ptr<CBaseControl>& control : std::vector<ref_ptr<CBaseControl>>(m_Manager.GetDesktop()->GetChildren()))
            control->Destroy();
        m_pFile.Reset();
    }

    ref_ptr<CDialog> Build()
    {
        CControlsBuilder builder(&m_Manager, &m_Locale);
        return builder.CreateControlsFromPlaceLayer(m_Manager.GetDesktop().Get(), &m_pFile->GetLayer("big"), nullptr);
    }

    Tests::CDataFolder m_Files;
    Tests::CScriptedInput m_Input;
    CWindow m_Window;
    DialogSample::CSizedNullGraphics m_Graphics;
    CControlsManager m_Manager;
    CLocaleManager m_Locale;
    ref_ptr<CPlaceFile> m_pFile;
    ref_ptr<Graphics::CFont> m_pFont;
};

benchmark::Counter Rate(const benchmark::State& state)
{
    return benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BuildDialog(benchmark::State& state)
{
    CDialogBench bench;
    for (auto _ : state)
    {
        ref_ptr<CDialog> dialog = bench.Build();
        state.PauseTiming();
        if (dialog->GetChildCount() != CONTROLS - 1)
            state.SkipWithError("the dialog lacks children");
        dialog->Destroy();
        state.ResumeTiming();
    }
    state.counters["dialogs"] = Rate(state);
}
BENCHMARK(BM_BuildDialog);

void BM_DrawDialog(benchmark::State& state)
{
    CDialogBench bench;
    ref_ptr<CDialog> dialog = bench.Build();
    dialog->SetFont(bench.m_pFont.Get(), true);
    bench.m_Manager.Update(1.0, 0.0);
    const int before = bench.m_Graphics.drawCalls;
    for (auto _ : state)
    {
        bench.m_Manager.DrawControl(nullptr, nullptr);
        benchmark::DoNotOptimize(bench.m_Graphics.drawCalls);
    }
    state.counters["frames"] = Rate(state);
    state.counters["draw calls per frame"] =
        benchmark::Counter(double(bench.m_Graphics.drawCalls - before) / double(state.iterations()));
}
BENCHMARK(BM_DrawDialog);

void BM_OpenDrawClose(benchmark::State& state)
{
    CDialogBench bench;
    for (auto _ : state)
    {
        ref_ptr<CDialog> dialog = bench.Build();
        dialog->SetFont(bench.m_pFont.Get(), true);
        bench.m_Manager.DrawControl(nullptr, nullptr);
        dialog->Destroy();
    }
    state.counters["dialogs"] = Rate(state);
}
BENCHMARK(BM_OpenDrawClose);

} // namespace
