// The game's start: the time from starting `moravel` in a child process on the packed sample data
// set to its first presented frame, per graphics driver named in "Settings.xml" (Direct3D 8 and
// OpenGL over Mesa's software OpenGL, and the software driver), all on SDL's X11 video driver under
// an Xvfb server the program starts when no display is set (HardwareScene.h), with no sound
// device. The child ends itself right after its first frame (MORAVEL_EXIT_AFTER_FIRST_FRAME), so
// one iteration is the whole way from the start to the first picture and the exit. Goal: at most
// 0.4 s on every driver.
//
// In the same program, in-process: the common sprites ("spr/common.spr" of the sample pak) read
// and made into textures on the null driver, the loading thread decoding alone (0) and with the
// decoding workers it gets by default (-1).
#include "bench/GameFolder.h"
#include "bench/HardwareScene.h"
#include "engine/core/Archive.h"
#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/sprites/SprFile.h"
#include "platform/kernel/FirstFrameExit.h"
#include "tests/support/NullGraphics.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

BenchSupport::CBenchDisplay g_Display;

const char* const DRIVERS[] = {"D3D8", "OpenGL", "SFTW"};
// A child that has not shown its first frame by then is stopped and the run fails.
constexpr auto TIME_LIMIT = std::chrono::seconds(60);

// Starts the game in the folder and waits for its end; its exit status, or -1 when it did not
// exit by itself within the time limit.
int RunGame(const BenchSupport::CGameFolder& folder)
{
    const pid_t child = fork();
    if (child == 0)
    {
        folder.SetEnvironment();
        setenv(Platform::EXIT_AFTER_FIRST_FRAME_VARIABLE, "1", 1);
        if (chdir(folder.Game().c_str()) != 0)
            _exit(126);
        execl(MORAVEL_GAME_PROGRAM, MORAVEL_GAME_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + TIME_LIMIT;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_StartToFirstFrame(benchmark::State& state)
{
    const char* driver = DRIVERS[state.range(0)];
    state.SetLabel(driver);
    BenchSupport::CGameFolder folder(driver);
    // One start before the timing: the first one writes the user's folders.
    if (RunGame(folder) != 0)
    {
        state.SkipWithError("the game did not end after its first frame");
        return;
    }
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const int status = RunGame(folder);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (status != 0)
        {
            state.SkipWithError("the game did not end after its first frame");
            return;
        }
    }
}
BENCHMARK(BM_StartToFirstFrame)
    ->DenseRange(0, 2)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The null driver with textures of the bitmaps' sizes.
class CTextureGraphics : public Tests::CNullGraphics
{
public:
    Engine::ref_ptr<Engine::Graphics::CHardwareTexture>
    CreateHardwareTexture(const Engine::Graphics::STextureDescription& description) override
    {
        const Engine::Graphics::CBitmap* bitmap = description.m_pBitmap.Get();
        return new Tests::CNullTexture(this, bitmap->GetWidth(), bitmap->GetHeight());
    }
};

void BM_CommonSprites(benchmark::State& state)
{
    using Engine::Graphics::SprFile::CSprFile;
    Engine::CFileManager& files = Engine::CFileManager::GetInstance();
    files.Clear();
    if (!files.AddPak((std::string(MORAVEL_GAME_RUN_FOLDER) + "/Moravel.pak").c_str(), -1))
    {
        state.SkipWithError("the sample pak is missing");
        return;
    }
    CTextureGraphics graphics;
    CSprFile::SetDecodeWorkers(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        Engine::CFile file;
        if (!file.Open("spr/common.spr"))
        {
            state.SkipWithError("no spr/common.spr in the sample pak");
            break;
        }
        Engine::CArchive archive(file, false);
        Engine::ref_ptr<CSprFile> sprites = new CSprFile("spr/common.spr", &graphics);
        sprites->Read(archive);
        sprites->CreateTextures(archive);
    }
    CSprFile::SetDecodeWorkers(-1);
    files.Clear();
}
BENCHMARK(BM_CommonSprites)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond);

} // namespace
