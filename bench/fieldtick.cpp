// One play tick and one drawing of the field over the software driver, on the largest field,
// 128 x 128 cells (the goal is at most 1 ms a tick), and for the ticks also on 64 x 64 cells (the
// argument), so that the growth with the cells shows:
//  - Update on a quiet field (no run, nothing falls, the mouse over a cell);
//  - Update during a cascade: a cascade tick as a game has it, on a field ticked before: every
//    time a field is dealt without a run and ticked once, then new items put in every fifth
//    column make vertical runs of three (as landing falls put items in place), and the timed tick
//    removes, scores and starts the falls (dealing and the tick before lie outside the timing). A
//    field's very first tick, which a game has once a level, writes every item's run lengths and
//    is no cascade tick;
//  - the hit tests of a tick at the mouse point, on the quiet 128 x 128 field;
//  - DrawField of the visible part of the quiet 128 x 128 field.
#include "engine/app/ApplicationMain.h"
#include "engine/graphics/Window.h"
#include "engine/graphics/software/Graphics_SFTW.h"
#include "engine/placefile/PlaceFileManager.h"
#include "engine/scene/TimeObjects.h"
#include "engine/sound/SampleBank.h"
#include "engine/sprites/SprFileManager.h"
#include "game/field/GameState.h"
#include "platform/kernel/ProcessHeap.h"
#include "platform/windows/DisplayModes.h"
#include "tests/animsdk/SprTestSupport.h"
#include "tests/support/DataFolder.h"
#include "tests/support/ScriptedInput.h"
#include "tools/PlaceBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{

constexpr int SIZE = CGameState::FIELD_SIZE;
constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
constexpr int KINDS = 5;
const char* const FIGURES[KINDS] = {"red", "blue", "green", "gold", "white"};

// The heap as the game prepares it before anything else (ApplicationMain): the field's objects come
// from the C library's heap, whose first stretch is advised for huge pages.
const Platform::SPreparedHeap PREPARED_HEAP = Platform::PrepareProcessHeap(Engine::START_HEAP_BYTES);

// Every figure with its "_h", "_v", "_g" and "_g2" sprites, and the field's other sprites.
std::string Library()
{
    AnimSDK::CAnimFile document;
    AnimSDK::CCompressionProfile* profile = SprTest::AddLosslessProfile(document);
    AnimSDK::CAnimBitmap* bitmap = SprTest::AddBitmap(
        document, SprTest::MakeImage(64, 64, [](int x, int y) { return SprTest::RGBA(x * 4, y * 4, 90); }), profile);
    auto add = [&](const std::string& name, int frames) {
        std::vector<AnimSDK::CAnimFramePiece> pieces;
        for (int i = 0; i < frames; ++i)
            pieces.push_back(SprTest::Piece(bitmap, 0, 0, 40, 30));
        SprTest::AddSprite(document, name.c_str(), pieces);
    };
    for (const char* figure : FIGURES)
    {
        add(figure, 1);
        for (const char* suffix : {"_h", "_v", "_g", "_g2"})
            add(std::string(figure) + suffix, 4);
    }
    for (const char* name : {"water", "bridge", "bridge2", "stairs", "door", "door_teleport", "door_teleport_dest",
                             "stone", "fire", "dynamite", "lattice", "portal", "ground", "selection"})
        add(name, 2);
    const SprTest::Bytes bytes = SprTest::WriteLibrary(document);
    return std::string(bytes.begin(), bytes.end());
}

// The screen's sound part plays nothing.
class CSilentEffects : public Engine::Sound::IFXCallHook
{
public:
    void OnPlayFX(const char*, float, float, float, bool) override {}
    void OnStopFX(const char*) override {}
    bool OnIsFXPlaying(const char*) override { return false; }
};

class CFieldBench
{
public:
    CFieldBench() : m_Window(&m_Input)
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        Platform::SetDisplayModeList({{SCREEN_WIDTH, SCREEN_HEIGHT, 32, 60}});
        m_pGraphics = std::make_unique<Engine::Graphics::CGraphics_SFTW>(&m_Window);
        Engine::Graphics::CGraphics::CParams params;
        params.m_nWidth = SCREEN_WIDTH;
        params.m_nHeight = SCREEN_HEIGHT;
        params.m_nColorBits = 24;
        if (!m_pGraphics->Create("Field benchmark", &params) || !m_pGraphics->GetRenderQueue().CreateVertexBuffer() ||
            !m_pGraphics->GetRenderQueue().AllocateCommands())
            return;
        m_Data.Write("spr/field.spr", Library());
        PlaceBuild::RegisterTypes();
        const std::vector<uint8_t> layout =
            PlaceBuild::BuildPlace("file spr/field.spr\nsprite ground\nlayer canvas\nlayer bottom_menu\nlayer top_menu\n"
                                   "object point budda at=700,20 size=40,40 pivot=0,0\n");
        m_Data.Write("place/game.place", std::string(layout.begin(), layout.end()));
        m_pSprites = m_pGraphics->GetSprFileManager()->LoadSprFile("spr/field.spr", false);
        m_pPlace = m_pGraphics->GetPlaceFileManager()->LoadPlaceFile("place/game.place");
        if (!m_pSprites || !m_pPlace)
            return;
        for (const char* figure : FIGURES)
            m_Level.m_FigureNames.push_back(figure);
        m_Settings.InsertFloat("level_move_highlight_fps", 10.0f);
        m_Settings.InsertFloat("level_item_hover_fps", 20.0f);
        // Longer than any run: the move hint stays away.
        m_Settings.InsertFloat("level_think_time", 1.0e9f);
        m_Settings.InsertFloat("swapping_time", 0.25f);
        m_Settings.InsertFloat("fall_acceleration", 2000.0f);
        m_Settings.InsertInt("fall_new_items", 2);
        m_Settings.InsertFloat("item_destroy_time", 0.4f);
        m_Settings.InsertFloat("score_fly_time", 2.0f);
        m_Settings.InsertFloat("score_fly_distance", 60.0f);
        m_Settings.InsertFloat("bonus_flying_time", 1.0f);
        m_Application.m_pGraphics = m_pGraphics.get();
        m_Screen.m_bAcceptInput = true;
        m_Screen.m_pSoundPart = new Engine::Sound::CSampleBankPart(&m_Silent);
        m_pClock = new Engine::KeyFramer::CEndlessTimeSpan(nullptr, 0.0);
        m_bReady = true;
    }
    ~CFieldBench()
    {
        m_pState.reset();
        m_Screen.m_pSoundPart.Reset();
        m_pClock.Reset();
        m_pPlace.Reset();
        m_pSprites.Reset();
        if (m_pGraphics)
            m_pGraphics->Destroy();
        m_pGraphics.reset();
    }
    bool IsReady() const { return m_bReady; }

    // A full field of `size` x `size` figures without a run (kind (x + 2 y) mod 5).
    void Deal(int size = SIZE)
    {
        m_pState = std::make_unique<CGameState>(&m_Screen, &m_Application, m_pSprites.Get(), m_pSprites.Get(),
                                                m_pSprites.Get(), 0, &m_Settings);
        CGameState& state = *m_pState;
        state.levelDesc = &m_Level;
        state.gamePlace = m_pPlace;
        state.cellWidth = 40.0f;
        state.cellHeight = 30.0f;
        state.fieldWidth = size;
        state.fieldHeight = size;
        state.selectionSprite = m_pSprites->GetSprite("selection");
        // The first level's hint dialogs and the statue tip have been seen.
        for (CHintSlot& slot : state.hintSlots)
            slot.shown = true;
        Engine::Graphics::CSprite* ground = m_pSprites->GetSprite("ground");
        for (int y = 0; y < size; ++y)
        {
            for (int x = 0; x < size; ++x)
            {
                Engine::ref_ptr<CFieldStaticItem> cell = new CFieldStaticItem(&state, m_pSprites.Get(), ground, ground);
                cell->m_fPosX = x * state.cellWidth;
                cell->m_fPosY = y * state.cellHeight;
                state.SetStaticItem(x, y, cell.Get());
                PutItem(x, y, (x + 2 * y) % KINDS);
            }
        }
    }
    // New items of kind 0 in every fifth column, three rows in sixteen: vertical runs of three.
    void PutRuns()
    {
        for (int y = 0; y < m_pState->fieldHeight; ++y)
        {
            for (int x = 0; x < m_pState->fieldWidth; x += 5)
            {
                if (y % 16 < 3)
                    PutItem(x, y, 0);
            }
        }
    }
    void Tick()
    {
        m_dTime += 1.0 / 60.0;
        m_pClock->Update(m_dTime, 1.0 / 60.0);
        m_pState->Update(m_pClock, 400, 300, m_dTime, 1.0 / 60.0);
    }
    void Draw() { m_pState->DrawField(m_pGraphics.get()); }
    void PutItem(int x, int y, int kind)
    {
        CGameState& state = *m_pState;
        Engine::ref_ptr<CFieldItem> item = new CFieldItem(kind, &state, m_pSprites.Get());
        item->m_fPosX = x * state.cellWidth;
        item->m_fPosY = y * state.cellHeight;
        state.SetItem(x, y, item.Get());
    }
    const CGameState& State() const { return *m_pState; }

private:
    Tests::CScriptedInput m_Input;
    Engine::CWindow m_Window;
    std::unique_ptr<Engine::Graphics::CGraphics_SFTW> m_pGraphics;
    Tests::CDataFolder m_Data;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pSprites;
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> m_pPlace;
    CLevelDesc m_Level;
    CGameSettings m_Settings;
    CSilentEffects m_Silent;
    CPartGameBase m_Screen;
    CGameApplicationBase m_Application;
    std::unique_ptr<CGameState> m_pState;
    Engine::ref_ptr<CTimeObject> m_pClock;
    double m_dTime = 0.0;
    bool m_bReady = false;
};

void BM_UpdateQuietField(benchmark::State& run)
{
    CFieldBench bench;
    if (!bench.IsReady())
    {
        run.SkipWithError("the field could not be set up");
        return;
    }
    bench.Deal(static_cast<int>(run.range(0)));
    for (auto _ : run)
        bench.Tick();
}
BENCHMARK(BM_UpdateQuietField)->Arg(64)->Arg(SIZE)->Unit(benchmark::kMicrosecond);

void BM_UpdateCascadeTick(benchmark::State& run)
{
    CFieldBench bench;
    if (!bench.IsReady())
    {
        run.SkipWithError("the field could not be set up");
        return;
    }
    for (auto _ : run)
    {
        run.PauseTiming();
        bench.Deal(static_cast<int>(run.range(0)));
        bench.Tick();
        bench.PutRuns();
        run.ResumeTiming();
        bench.Tick();
    }
}
BENCHMARK(BM_UpdateCascadeTick)->Arg(64)->Arg(SIZE)->Unit(benchmark::kMicrosecond);

// The hit tests of a tick's three users at the mouse point, on the quiet 128 x 128 field: the
// item cell for the hover and for the selection, the item and the static cell for the tools.
void BM_HitTests(benchmark::State& run)
{
    CFieldBench bench;
    if (!bench.IsReady())
    {
        run.SkipWithError("the field could not be set up");
        return;
    }
    bench.Deal();
    const CGameState& state = bench.State();
    for (auto _ : run)
    {
        CGameState::CCell cell;
        benchmark::DoNotOptimize(state.FindItemAt(400.0f, 300.0f, cell));
        benchmark::DoNotOptimize(state.FindItemAt(400.0f, 300.0f, cell));
        benchmark::DoNotOptimize(state.FindStaticItemAt(400.0f, 300.0f, cell));
        benchmark::DoNotOptimize(state.FindItemAt(400.0f, 300.0f, cell));
        benchmark::DoNotOptimize(cell);
    }
}
BENCHMARK(BM_HitTests)->Unit(benchmark::kMicrosecond);

void BM_DrawField(benchmark::State& run)
{
    CFieldBench bench;
    if (!bench.IsReady())
    {
        run.SkipWithError("the field could not be set up");
        return;
    }
    bench.Deal();
    bench.Tick();
    for (auto _ : run)
        bench.Draw();
}
BENCHMARK(BM_DrawField)->Unit(benchmark::kMicrosecond);

} // namespace
