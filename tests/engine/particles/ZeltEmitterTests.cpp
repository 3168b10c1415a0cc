// The engine's emitters and the frame protocol of their files: each emitter runs at its own time
// from where its owner put it, is finished once it has had no particles for more than 0.2 s and
// then leaves its file's list; creation delegates see every new particle; emitters outliving
// their file are harmless; an emitter started again counts its time and its finish rule from there.
#include "engine/particles/ZeltFile.h"

#include "engine/particles/ZeltFileManager.h"
#include "engine/particles/ZeltParticleSystem.h"
#include "tests/engine/particles/ParticleTestSupport.h"
#include "tests/engine/particles/EmitterDoubles.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using Engine::ref_ptr;
using Engine::weak_ptr;
using Engine::Particles::CZeltFile;
using Engine::Particles::CZeltParticleEmitter;
using ParticleTest::CScriptedEmitter;
using ParticleTest::CScriptedFile;

// Each file made here is backed by a CScriptedFile double. Every double writes its calls into the
// one m_Journal and counts its live library emitters in m_nLive, so calls from several files
// interleave in a single journal.
class ZeltEmitters : public ::testing::Test
{
protected:
    // A file of the double whose definitions are "fire" and "smoke".
    ref_ptr<CZeltFile> MakeFile(const char* path = "zelt/fire.zelt")
    {
        // The journal and counter are shared by every library of the fixture. The local manager
        // test depends on this to read the order in which two files are driven.
        auto* library = new CScriptedFile({"fire", "smoke"}, &m_Journal, &m_nLive);
        m_Libraries.push_back(library);
        return new CZeltFile(path, library);
    }
    CScriptedEmitter& Scripted(const ref_ptr<CZeltParticleEmitter>& emitter)
    {
        // The static_cast holds only because every library emitter here comes from CScriptedFile.
        // Once the emitter's file is gone, GetEmitter returns null (see the test of emitters
        // outliving their file), so Scripted must not be called after that.
        return *static_cast<CScriptedEmitter*>(emitter->GetEmitter());
    }

    // Entries read "<definition><index>.<call>(args)", where the index is the emitter's creation
    // order within its own file. For example, "fire0" and "smoke1" are the first and second
    // emitters of one file.
    std::vector<std::string> m_Journal;
    int m_nLive = 0;
    std::vector<CScriptedFile*> m_Libraries;
};

// Timeline: all three have particles at 12.0. burning loses them before 12.125, which is only
// 0.125 s after its last alive time, so it is kept. At 12.25 the gap is 0.25 s, which is more than
// 0.2 s, so it is finished.
TEST_F(ZeltEmitters, AnEmitterIsFinishedOnceItHadNoParticlesForMoreThanTheTimeoutAndIsThenRemoved)
{
    ref_ptr<CZeltFile> file = MakeFile();
    ref_ptr<CZeltParticleEmitter> first = file->CreateEmitter("fire", 10.0f);
    ref_ptr<CZeltParticleEmitter> burning = file->CreateEmitter("fire", 10.0f);
    ref_ptr<CZeltParticleEmitter> last = file->CreateEmitter("smoke", 10.0f);
    for (auto* emitter : {&first, &burning, &last})
        Scripted(*emitter).m_bHasParticles = true;

    // An update that sees particles moves the emitter's last alive time to the given time.
    file->UpdateFinished(12.0f);
    Scripted(burning).m_bHasParticles = false;
    file->UpdateFinished(12.125f);
    file->RemoveFinishedEmitters();
    EXPECT_FALSE(burning->IsFinished());
    EXPECT_EQ(file->GetEmitters().size(), 3u);
    // An update that saw no particles leaves the last alive time where it was.
    EXPECT_EQ(burning->GetLastAliveTime(), 12.0f);

    file->UpdateFinished(12.25f);
    EXPECT_TRUE(burning->IsFinished());
    EXPECT_FALSE(first->IsFinished());
    // The remaining emitters keep their creation order in the list.
    file->RemoveFinishedEmitters();
    EXPECT_EQ(file->GetEmitters(), (std::vector<ref_ptr<CZeltParticleEmitter>>{first, last}));

    // The list's reference is gone: the caller's is the last one.
    weak_ptr<CZeltParticleEmitter> watched = burning;
    // live is taken after removal, so the drop below can only come from releasing the caller's
    // last reference.
    const int live = m_nLive;
    burning = nullptr;
    EXPECT_FALSE(watched.IsAlive());
    EXPECT_EQ(m_nLive, live - 1) << "the library's emitter goes with the engine's";
}

// The times are multiples of 1/16, which are exact in binary, so the comparisons against the 0.2 s
// timeout are exact. 3.1875 is 0.1875 s after creation and the emitter is kept; 3.25 is 0.25 s
// after and it is finished.
TEST_F(ZeltEmitters, AnEmitterThatNeverHasParticlesIsFinishedTheTimeoutAfterItsCreation)
{
    ref_ptr<CZeltFile> file = MakeFile();
    ref_ptr<CZeltParticleEmitter> silent = file->CreateEmitter("smoke", 3.0f);
    // With no update yet, the creation time counts as the last alive time.
    EXPECT_EQ(silent->GetLastAliveTime(), 3.0f);
    for (float time : {3.0625f, 3.125f, 3.1875f})
    {
        file->UpdateFinished(time);
        EXPECT_FALSE(silent->IsFinished()) << time;
    }
    file->UpdateFinished(3.25f);
    EXPECT_TRUE(silent->IsFinished());
}

// Each emitter's own time is the frame time minus its creation time: 4.0 - 1.5 = 2.5 for fire and
// 4.0 - 2.0 = 2 for smoke.
TEST_F(ZeltEmitters, EmittersRunAtTheirOwnTimeFromTheirPositionAndNoteWhetherTheyDrew)
{
    ref_ptr<CZeltFile> file = MakeFile();
    ref_ptr<CZeltParticleEmitter> fire = file->CreateEmitter("fire", 1.5f);
    ref_ptr<CZeltParticleEmitter> smoke = file->CreateEmitter("smoke", 2.0f);
    fire->SetPosition(10, 20, 30);
    smoke->SetEmitting(false);
    Scripted(fire).m_nDrawn = 3;

    file->Prepare(4.0f, 0.25f);
    file->Move(4.0f, 0.25f);
    file->RenderEmitters();
    // Calls are grouped by phase (all Prepare, then all Move, then all RenderAll) and follow list
    // order within each phase. The Move arguments are the own time, the step, the position and the
    // emitting flag as 1 or 0.
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"fire0.Prepare(2.5,0.25)", "smoke1.Prepare(2,0.25)",
                                                   "fire0.Move(2.5,0.25,10,20,30,1)", "smoke1.Move(2,0.25,0,0,0,0)",
                                                   "fire0.RenderAll", "smoke1.RenderAll"}));
    // The drawn flag comes from the scripted m_nDrawn count, which is 3 for fire and 0 for smoke.
    EXPECT_TRUE(fire->IsDrawn());
    EXPECT_FALSE(smoke->IsDrawn());
}

// burning's last alive time is 1.125 before the restart. SetStartTime resets both the start time
// and the last alive time to 4.0, whatever happened before.
TEST_F(ZeltEmitters, ANewStartTimeMovesTheEmittersOwnClockAndItsFinishRule)
{
    ref_ptr<CZeltFile> file = MakeFile();
    ref_ptr<CZeltParticleEmitter> silent = file->CreateEmitter("smoke", 1.0f);
    ref_ptr<CZeltParticleEmitter> burning = file->CreateEmitter("fire", 1.0f);
    Scripted(burning).m_bHasParticles = true;
    file->UpdateFinished(1.125f);
    EXPECT_EQ(burning->GetLastAliveTime(), 1.125f);
    EXPECT_EQ(silent->GetLastAliveTime(), 1.0f);

    // Started again at 4 s: both count as alive there, whatever they did before.
    silent->SetStartTime(4.0f);
    burning->SetStartTime(4.0f);
    Scripted(burning).m_bHasParticles = false;
    for (auto* emitter : {&silent, &burning})
    {
        EXPECT_EQ((*emitter)->GetStartTime(), 4.0f);
        EXPECT_EQ((*emitter)->GetLastAliveTime(), 4.0f);
    }
    m_Journal.clear();
    // Own time at 4.5 is 4.5 - 4.0 = 0.5 for both emitters. silent was never stopped, so its
    // emitting flag is 1.
    file->Move(4.5f, 0.25f);
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"smoke0.Move(0.5,0.25,0,0,0,1)", "fire1.Move(0.5,0.25,0,0,0,1)"}));
    // UpdateFinished is given its own time, independent of the earlier Move. At 4.1875 the gap is
    // 0.1875 s, so neither emitter is finished yet.
    file->UpdateFinished(4.1875f);
    EXPECT_FALSE(silent->IsFinished());
    EXPECT_FALSE(burning->IsFinished());
    // A gap of 0.25 s is past the timeout, so burning finishes at the same time as the never-alive
    // silent.
    file->UpdateFinished(4.25f);
    EXPECT_TRUE(silent->IsFinished());
    EXPECT_TRUE(burning->IsFinished());
}

TEST_F(ZeltEmitters, RemovingAnEmitterTakesItOutOfTheListAndDropsTheCallersReference)
{
    ref_ptr<CZeltFile> file = MakeFile();
    ref_ptr<CZeltParticleEmitter> fire = file->CreateEmitter("fire", 0);
    ref_ptr<CZeltParticleEmitter> smoke = file->CreateEmitter("smoke", 0);
    weak_ptr<CZeltParticleEmitter> watched = fire;
    // RemoveEmitter nulls the reference it is passed. With the list's reference also dropped, no
    // reference is left and the emitter dies.
    file->RemoveEmitter(fire);
    EXPECT_FALSE(fire);
    EXPECT_FALSE(watched.IsAlive());
    EXPECT_EQ(file->GetEmitters(), std::vector<ref_ptr<CZeltParticleEmitter>>{smoke});
}

TEST_F(ZeltEmitters, AnUnknownNameThrowsTheLibrarysMessageAndAddsNothing)
{
    ref_ptr<CZeltFile> file = MakeFile();
    try
    {
        // The library's exception passes through CreateEmitter unchanged, and the list stays
        // empty.
        file->CreateEmitter("water", 0);
        FAIL() << "no exception";
    }
    catch (const ZeltParticles::CZeltException& error)
    {
        EXPECT_STREQ(error.GetExceptionMessage(), "Unable to find Zelt emitter 'water'");
    }
    EXPECT_TRUE(file->GetEmitters().empty());
}

TEST_F(ZeltEmitters, TheCreationDelegateSeesEveryNewParticleUntilItIsCleared)
{
    struct CMover : Engine::Particles::IZeltParticleEmitterCreationDelegate
    {
        void OnParticleCreated(ZeltParticles::ParticleCreationRecord& record) override
        {
            ++m_nSeen;
            record.m_Position[0] += 100;
        }
        int m_nSeen = 0;
    } mover;
    ref_ptr<CZeltFile> file = MakeFile();
    ref_ptr<CZeltParticleEmitter> fire = file->CreateEmitter("fire", 0);
    EXPECT_EQ(Scripted(fire).m_pCallback, nullptr);
    // Setting a delegate installs a callback and a context on the library emitter. Calling that
    // callback with that context reaches OnParticleCreated, which may edit the record in place: 5
    // + 100 = 105.
    fire->SetCreationDelegate(&mover);
    ASSERT_NE(Scripted(fire).m_pCallback, nullptr);
    ZeltParticles::ParticleCreationRecord record{};
    record.m_Position[0] = 5;
    Scripted(fire).m_pCallback(&record, Scripted(fire).m_pContext);
    EXPECT_EQ(mover.m_nSeen, 1);
    EXPECT_EQ(record.m_Position[0], 105);
    // Clearing the delegate nulls both the callback and the context.
    fire->SetCreationDelegate(nullptr);
    EXPECT_EQ(Scripted(fire).m_pCallback, nullptr);
    EXPECT_EQ(Scripted(fire).m_pContext, nullptr);
}

TEST_F(ZeltEmitters, EmittersHeldAfterTheirFileIsGoneLoseTheirLibraryEmitters)
{
    ref_ptr<CZeltFile> file = MakeFile();
    ref_ptr<CZeltParticleEmitter> listed = file->CreateEmitter("fire", 0);
    ref_ptr<CZeltParticleEmitter> removed = file->CreateEmitter("smoke", 0);
    ref_ptr<CZeltParticleEmitter> copy = removed;
    // removed is already out of the list, so only the callers' references keep it.
    file->RemoveEmitter(copy);
    ASSERT_EQ(m_nLive, 2);
    // Destroying the file destroys both library emitters, listed or not (2 → 0). The engine
    // emitters survive through the test's references but lose their library emitter and their
    // file.
    file = nullptr;
    EXPECT_EQ(m_nLive, 0);
    EXPECT_EQ(listed->GetEmitter(), nullptr);
    EXPECT_EQ(removed->GetEmitter(), nullptr);
    EXPECT_EQ(listed->GetFile(), nullptr);
    // Shows that clearing a delegate still runs on an emitter with no library emitter.
    listed->SetCreationDelegate(nullptr);
}

TEST_F(ZeltEmitters, ALocalManagerDrivesEachOfItsFilesOncePerFrame)
{
    ref_ptr<CZeltFile> fire = MakeFile("zelt/fire.zelt");
    ref_ptr<CZeltFile> smoke = MakeFile("zelt/smoke.zelt");
    ref_ptr<CZeltParticleEmitter> a = fire->CreateEmitter("fire", 0);
    // b is created at 1, so its own time at 1.5 is 0.5.
    ref_ptr<CZeltParticleEmitter> b = smoke->CreateEmitter("smoke", 1);
    // This third emitter (fire1) never has particles. Its last alive time stays 0, so at 1.5 it is
    // finished and removed before Prepare, which is why the journal has no fire1 entries.
    fire->CreateEmitter("fire", 0);
    Scripted(a).m_bHasParticles = true;
    Scripted(b).m_bHasParticles = true;
    ParticleTest::CParticleGraphics graphics;
    Engine::Particles::CZeltParticleSystem system(&graphics);
    ref_ptr<Engine::Particles::CZeltFileLocalManager> owner = new Engine::Particles::CZeltFileLocalManager(&system);
    owner->AddObject(smoke.Get());
    owner->AddObject(fire.Get());
    // smoke is added a second time. The journal still shows it driven once per phase, and before
    // fire because of the order in which each file was first added.
    owner->AddObject(smoke.Get());

    owner->UpdateFinished(1.5f);
    owner->RemoveFinishedEmitters();
    owner->Prepare(1.5f, 0.5f);
    owner->Move(1.5f, 0.5f);
    owner->Render();
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"smoke0.Prepare(0.5,0.5)", "fire0.Prepare(1.5,0.5)",
                                                   "smoke0.Move(0.5,0.5,0,0,0,1)", "fire0.Move(1.5,0.5,0,0,0,1)",
                                                   "smoke0.RenderAll", "fire0.RenderAll"}));
    // The second fire emitter had no particles for 1.5 s: it went before the others moved.
    EXPECT_EQ(fire->GetEmitters(), std::vector<ref_ptr<CZeltParticleEmitter>>{a});
    EXPECT_EQ(smoke->GetEmitters(), std::vector<ref_ptr<CZeltParticleEmitter>>{b});
    // They were not taken through the system's file manager: giving them back changes nothing.
    owner->ReleaseAll();
    EXPECT_EQ(owner->GetFileCount(), 0);
}

} // namespace
