// The controls manager's per-frame work for a desktop of 300 controls (30 framed dialogs with a
// caption, each holding 9 framed children) on a driver that draws nothing, in frames per second
// (the "frames" counter):
//  - ProcessInput: the mouse moving over the dialogs with a click every fourth frame and a key
//    with its character every frame (hit tests, hover and focus changes, queued records);
//  - Update: a logic tick with a blinking caret and 30 control timers;
//  - DrawControls: the tree pass over every control, frames and client areas clipped.
// And two single controls with a font of 8 x 18 glyphs:
//  - DrawList: a list of 1,000 rows scrolled to its middle, its layout recomputed as every frame
//    does, the visible rows drawn;
//  - TypeInEdit: a character typed into the middle of an edit holding 200 characters and taken
//    out again with Backspace, as key records through the manager's input step.
#include "engine/controls/ControlsManager.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/Edit.h"
#include "engine/controls/List.h"
#include "engine/controls/InputSource.h"
#include "engine/graphics/Window.h"
#include "tests/support/NullGraphics.h"
#include "tests/engine/sprites/FontTestSupport.h"
#include "tests/support/ScriptedInput.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::Controls;

namespace
{

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
constexpr int DIALOGS = 30;
constexpr int CHILDREN_PER_DIALOG = 9;

// Frame `i` of the input script: the mouse across the screen, the left button down every fourth
// frame, a key with its character.
void Step(Tests::CScriptedInput& input, int i)
{
    input.Poll((i * 37) % SCREEN_WIDTH, (i * 23) % SCREEN_HEIGHT, i % 4 == 0);
    input.Key(KEY_RECORD_DOWN, 30);
    input.Key(KEY_RECORD_CHAR, 0, u'a');
    input.Key(KEY_RECORD_UP, 30);
}

// A manager with its desktop over the scripted input and a driver that draws nothing.
class CBenchManager
{
public:
    CBenchManager() : m_Window(&m_Input), m_Graphics(SCREEN_WIDTH, SCREEN_HEIGHT, &m_Window), m_Manager(&m_Graphics)
    {
        m_Graphics.GetRenderQueue().CreateVertexBuffer();
        m_Graphics.GetRenderQueue().AllocateCommands();
        m_Input.records.reserve(8);
        m_Manager.Create(&m_Graphics);
    }

    Tests::CScriptedInput m_Input;
    CWindow m_Window;
    Tests::CNullGraphics m_Graphics;
    CControlsManager m_Manager;
};

// The desktop with its 300 controls.
class CBenchDesktop : public CBenchManager
{
public:
    CBenchDesktop()
    {
        ref_ptr<CDesktop> desktop = m_Manager.GetDesktop();
        for (int d = 0; d < DIALOGS; ++d)
        {
            ref_ptr<CBaseControl> dialog = new CBaseControl();
            dialog->Create(&m_Manager, desktop.Get(), (d % 6) * 130, (d / 6) * 115, 160, 140, "dialog",
                           STYLE_VISIBLE | STYLE_BORDER | STYLE_CAPTION | STYLE_DLGFRAME, d + 1);
            for (int c = 0; c < CHILDREN_PER_DIALOG; ++c)
            {
                ref_ptr<CBaseControl> child = new CBaseControl();
                child->Create(&m_Manager, dialog.Get(), (c % 3) * 50, (c / 3) * 35, 48, 32, "child",
                              STYLE_VISIBLE | STYLE_CHILD | STYLE_TABSTOP |
                                  (c % 2 ? STYLE_BORDER : STYLE_CLIENTEDGE),
                              c + 1);
                if (c == 0)
                    m_Manager.AddTimer(child.Get(), 0.25);
                if (c == 4 && d == 0)
                {
                    child->SetCaretRect(Geometry::CRect(2, 2, 3, 14));
                    m_Manager.SetCaretOwner(child.Get());
                }
            }
        }
    }
};

benchmark::Counter FrameRate(const benchmark::State& state)
{
    return benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ProcessInput(benchmark::State& state)
{
    CBenchDesktop desktop;
    int frame = 0;
    for (auto _ : state)
    {
        Step(desktop.m_Input, frame++);
        desktop.m_Manager.ProcessInput();
    }
    state.counters["frames"] = FrameRate(state);
}
BENCHMARK(BM_ProcessInput);

void BM_Update(benchmark::State& state)
{
    CBenchDesktop desktop;
    int tick = 0;
    for (auto _ : state)
    {
        desktop.m_Manager.Update(1.0 + tick * (1.0 / 30.0), 1.0 / 30.0);
        ++tick;
    }
    state.counters["frames"] = FrameRate(state);
}
BENCHMARK(BM_Update);

void BM_DrawControls(benchmark::State& state)
{
    CBenchDesktop desktop;
    desktop.m_Manager.Update(1.0, 0.0);
    for (auto _ : state)
    {
        desktop.m_Manager.DrawControl(nullptr, nullptr);
        benchmark::DoNotOptimize(desktop.m_Graphics.drawCalls);
    }
    state.counters["frames"] = FrameRate(state);
    state.counters["draw calls per frame"] =
        benchmark::Counter(double(desktop.m_Graphics.drawCalls) / double(state.iterations()));
}
BENCHMARK(BM_DrawControls);

// An empty desktop and a font of 8 x 18 glyphs for the single-control benchmarks.
class CBenchWidgets : public CBenchManager
{
public:
    CBenchWidgets()
    {
        const std::u16string characters = u" abcdefghijklmnopqrstuvwxyz0123456789";
        ref_ptr<FontTest::CSprFile> file =
            FontTest::MakeGlyphFile(&m_Graphics, "glyphs", FontTest::SameSizes(characters.size(), 8, 18));
        m_pFont = m_Graphics.CreateFont(file.Get(), FontTest::Describe(characters));
    }

    ref_ptr<Graphics::CFont> m_pFont;
};

void BM_DrawList(benchmark::State& state)
{
    CBenchWidgets widgets;
    ref_ptr<CList> list = new CList();
    list->Create(&widgets.m_Manager, widgets.m_Manager.GetDesktop().Get(), 100, 100, 300, 400, "",
                 STYLE_VISIBLE | STYLE_BORDER | LIST_GRIDLINES, 1);
    list->SetFont(widgets.m_pFont.Get(), false);
    for (int i = 0; i < 1000; ++i)
        list->AddItem(("row " + std::to_string(i)).c_str(), i, 0);
    list->SetTopRow(500);
    list->SetSelection(list->GetRow(505));
    for (auto _ : state)
    {
        widgets.m_Manager.DrawControl(list.Get(), nullptr);
        benchmark::DoNotOptimize(widgets.m_Graphics.drawCalls);
    }
    state.counters["frames"] = FrameRate(state);
}
BENCHMARK(BM_DrawList);

void BM_TypeInEdit(benchmark::State& state)
{
    CBenchWidgets widgets;
    ref_ptr<CEdit> edit = new CEdit();
    edit->Create(&widgets.m_Manager, widgets.m_Manager.GetDesktop().Get(), 10, 10, 400, 24, "", 0x68000000, 1);
    edit->SetFont(widgets.m_pFont.Get(), false);
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += char('a' + i % 26);
    edit->SetText(text.c_str());
    widgets.m_Manager.SetFocus(edit.Get());
    edit->SetCaret(100);
    for (auto _ : state)
    {
        widgets.m_Input.Key(KEY_RECORD_CHAR, 0, u'x');
        widgets.m_Input.Key(KEY_RECORD_DOWN, CEdit::KEY_BACKSPACE);
        widgets.m_Input.Key(KEY_RECORD_UP, CEdit::KEY_BACKSPACE);
        widgets.m_Manager.ProcessInput();
    }
    if (edit->GetTextW().GetLength() != 200)
        state.SkipWithError("the edit did not keep its 200 characters");
    state.counters["characters"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TypeInEdit);

} // namespace
