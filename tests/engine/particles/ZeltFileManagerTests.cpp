// Effect files shared by name: one read per path however many owners take it, the file destroyed
// after its last owner gives it back, textures made on request and destroyed before the library
// shuts down, and the errors of missing and damaged files.
#include "engine/particles/ZeltFileManager.h"

#include "engine/particles/ZeltParticleSystem.h"
#include "engine/sprites/TextureManager.h"
#include "tests/engine/particles/ParticleTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{

using Engine::ref_ptr;
using Engine::weak_ptr;
using Engine::Particles::CZeltFile;
using Engine::Particles::CZeltFileLocalManager;
using Engine::Particles::CZeltParticleSystem;

class ZeltFiles : public ParticleTest::CDataFolderTest
{
protected:
    void SetUp() override
    {
        CDataFolderTest::SetUp();
        WriteEffect("zelt/spark.zelt", ParticleTest::SparkEffect());
        m_pSystem = std::make_unique<CZeltParticleSystem>(&m_Graphics);
        m_pSystem->Init();
    }
    void TearDown() override
    {
        m_pSystem.reset();
        CDataFolderTest::TearDown();
    }

    int TextureEntries() { return m_Graphics.GetTextureManager()->GetEntryCount(); }
    std::vector<Engine::CString> LiveNames()
    {
        std::vector<Engine::CString> names;
        m_pSystem->GetFileManager()->GetLiveObjectNames(names);
        return names;
    }

    ParticleTest::CParticleGraphics m_Graphics;
    std::unique_ptr<CZeltParticleSystem> m_pSystem;
};

TEST_F(ZeltFiles, TwoOwnersShareOneReadOfAPathAndTheFileGoesWithTheLastOwner)
{
    ref_ptr<CZeltFileLocalManager> first = new CZeltFileLocalManager(m_pSystem.get());
    ref_ptr<CZeltFileLocalManager> second = new CZeltFileLocalManager(m_pSystem.get());
    ref_ptr<CZeltFile> a = first->LoadFile("Zelt\\Spark.zelt", false);
    ref_ptr<CZeltFile> b = second->LoadFile("zelt/spark.zelt", false);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetResourceName(), Engine::CString("zelt/spark.zelt"));
    EXPECT_EQ(a->GetPath(), Engine::CString("Zelt\\Spark.zelt"));
    EXPECT_EQ(a->GetZeltFile()->GetEmitterCount(), 1);
    EXPECT_EQ(m_pSystem->GetZeltFileManager()->GetUseCount("zelt/spark.zelt"), 2);
    EXPECT_EQ(LiveNames(), std::vector<Engine::CString>{"zelt/spark.zelt"});
    EXPECT_EQ(first->GetFile(0), a);
    EXPECT_FALSE(first->GetFile(1));
    EXPECT_FALSE(first->GetFile(-1));

    weak_ptr<CZeltFile> watched = a;
    a = nullptr;
    b = nullptr;
    first->ReleaseAll();
    EXPECT_TRUE(watched.IsAlive());
    EXPECT_EQ(first->GetFileCount(), 0);
    second = nullptr; // the destructor gives its files back
    EXPECT_FALSE(watched.IsAlive());
    EXPECT_TRUE(LiveNames().empty());
}

TEST_F(ZeltFiles, AnOwnerThatTakesAFileTwiceGivesBothUsesBack)
{
    ref_ptr<CZeltFileLocalManager> owner = new CZeltFileLocalManager(m_pSystem.get());
    weak_ptr<CZeltFile> watched = owner->LoadFile("zelt/spark.zelt", false);
    owner->LoadFile("zelt/spark.zelt", false);
    EXPECT_EQ(owner->GetFileCount(), 1);
    EXPECT_EQ(m_pSystem->GetZeltFileManager()->GetUseCount("zelt/spark.zelt"), 2);
    owner->ReleaseAll();
    EXPECT_FALSE(watched.IsAlive());
}

TEST_F(ZeltFiles, AnEmitterHeldAfterItsFileWasGivenBackLosesItsLibraryEmitter)
{
    ref_ptr<CZeltFileLocalManager> owner = new CZeltFileLocalManager(m_pSystem.get());
    ref_ptr<Engine::Particles::CZeltParticleEmitter> emitter =
        owner->LoadFile("zelt/spark.zelt", true)->CreateEmitter("spark", 1);
    ASSERT_NE(emitter->GetEmitter(), nullptr);
    owner->ReleaseAll();
    EXPECT_EQ(emitter->GetEmitter(), nullptr);
    EXPECT_EQ(emitter->GetFile(), nullptr);
}

TEST_F(ZeltFiles, TheFrameProtocolRemovesEmittersTheTimeoutAfterTheirLastParticle)
{
    ZeltWrite::SFile effect;
    effect.m_Emitters = {ParticleTest::OneParticleEmitter("puff", 25), ParticleTest::OneParticleEmitter("silent", 0)};
    WriteEffect("zelt/puff.zelt", effect);
    ref_ptr<CZeltFileLocalManager> owner = new CZeltFileLocalManager(m_pSystem.get());
    ref_ptr<CZeltFile> file = owner->LoadFile("zelt/puff.zelt", false);
    // Created at 1 s of the owner's clock; frames every 1/16 s (exact in binary).
    ref_ptr<Engine::Particles::CZeltParticleEmitter> puff = file->CreateEmitter("puff", 1.0f);
    ref_ptr<Engine::Particles::CZeltParticleEmitter> silent = file->CreateEmitter("silent", 1.0f);
    float puffGone = -1, silentGone = -1, lastParticle = -1;
    for (int frame = 0; frame < 32; ++frame)
    {
        const float time = 1.0f + float(frame) / 16;
        owner->UpdateFinished(time);
        owner->RemoveFinishedEmitters();
        const auto& listed = file->GetEmitters();
        if (puffGone < 0 && std::find(listed.begin(), listed.end(), puff) == listed.end())
            puffGone = time;
        if (silentGone < 0 && std::find(listed.begin(), listed.end(), silent) == listed.end())
            silentGone = time;
        owner->Prepare(time, 1.0f / 16);
        owner->Move(time, 1.0f / 16);
        if (puff->GetEmitter()->HasParticles())
            lastParticle = time;
    }
    // The silent emitter never had a particle: it counts as alive at its creation.
    EXPECT_EQ(silentGone, 1.25f);
    // The puff's particle lived half a second and was then taken away; 0.25 s later (the first
    // frame more than 0.2 s after the last update that saw it) the emitter went.
    ASSERT_GE(lastParticle, 1.5f);
    EXPECT_EQ(puffGone, lastParticle + 0.0625f + 0.25f);
}

TEST_F(ZeltFiles, ACreationDelegateMayStartMoreEmittersOfTheFileWhileItMoves)
{
    ZeltWrite::SFile effect;
    effect.m_Emitters = {ParticleTest::OneParticleEmitter("puff", 25)};
    WriteEffect("zelt/puff.zelt", effect);
    ref_ptr<CZeltFileLocalManager> owner = new CZeltFileLocalManager(m_pSystem.get());
    ref_ptr<CZeltFile> file = owner->LoadFile("zelt/puff.zelt", false);
    // Every new particle starts eight more emitters: the list grows past its capacity while the
    // file walks it.
    struct CSpreader : Engine::Particles::IZeltParticleEmitterCreationDelegate
    {
        void OnParticleCreated(ZeltParticles::ParticleCreationRecord&) override
        {
            for (int i = 0; i < 8; ++i)
                m_pFile->CreateEmitter("puff", 0);
        }
        CZeltFile* m_pFile = nullptr;
    } spreader;
    spreader.m_pFile = file.Get();
    file->CreateEmitter("puff", 0)->SetCreationDelegate(&spreader);
    file->Move(0, 0.1f);
    // The first emitter's burst started eight; they burst too, in the same walk, without delegates.
    EXPECT_EQ(file->GetEmitters().size(), 9u);
    for (const auto& emitter : file->GetEmitters())
        EXPECT_TRUE(emitter->GetEmitter()->HasParticles());
}

TEST_F(ZeltFiles, TexturesAreMadeOnRequestForUsedShapesAndDestroyedBeforeShutdown)
{
    ref_ptr<CZeltFileLocalManager> owner = new CZeltFileLocalManager(m_pSystem.get());
    owner->LoadFile("zelt/spark.zelt", true);
    // The one frame of the shape the layer draws; the unused shape gets none.
    EXPECT_EQ(TextureEntries(), 1);
    EXPECT_TRUE(owner->CreateTextures());
    EXPECT_EQ(TextureEntries(), 1);

    m_pSystem->DestroyTextures();
    EXPECT_EQ(TextureEntries(), 0);
    EXPECT_TRUE(owner->CreateTextures());
    EXPECT_EQ(TextureEntries(), 1);

    // A system that goes while an owner still holds its files hands every texture back; the owner
    // gives its files back afterwards without harm, and later loads fail cleanly.
    m_pSystem.reset();
    EXPECT_EQ(TextureEntries(), 0);
    EXPECT_EQ(Tests::ThrownMessage([&] { owner->LoadFile("zelt/other.zelt", false); }),
              "CZeltFileManager::LoadFile() : FAILED : The particle library is shut down");
    owner->ReleaseAll();
}

TEST_F(ZeltFiles, MissingAndDamagedFilesFailWithTheirMessagesNamedInTheLogAndLeaveNoEntry)
{
    std::string damaged = ZeltWrite::Write(ParticleTest::SparkEffect());
    m_Data.Write("zelt/long.zelt", damaged + "tail");
    m_Data.Write("zelt/short.zelt", damaged.substr(0, damaged.size() - 3));
    m_Data.Write("zelt/old.zelt", [] {
        ZeltWrite::SFile file;
        file.m_nVersion = 0x23FFF;
        return ZeltWrite::Write(file);
    }());
    ref_ptr<CZeltFileLocalManager> owner = new CZeltFileLocalManager(m_pSystem.get());
    Tests::CLogCapture log;

    EXPECT_EQ(Tests::ThrownMessage([&] { owner->LoadFile("zelt/none.zelt", false); }),
              "CFileManager::CFile::Open(...) : FAILED : Can't open file 'zelt/none.zelt'");
    const struct
    {
        const char* m_pPath;
        const char* m_pMessage;
    } damagedCases[] = {
        {"zelt/long.zelt", "Invalid or corrupted .zelt file "},
        {"zelt/short.zelt", "Archive serialization error: Cannot read 4 bytes, 1 readed"},
        {"zelt/old.zelt", "File was saved using old Zelt editor. Please, update this .zelt file."},
    };
    for (const auto& c : damagedCases)
    {
        SCOPED_TRACE(c.m_pPath);
        try
        {
            owner->LoadFile(c.m_pPath, false);
            ADD_FAILURE() << "no exception";
        }
        catch (const ZeltParticles::CZeltException& error)
        {
            EXPECT_STREQ(error.GetExceptionMessage(), c.m_pMessage);
        }
        // The library's message names no file: the line before it does, with where it was found.
        const std::string line = "CZeltFileManager::LoadFile(...) : FAILED : '" + std::string(c.m_pPath) +
                                 "' in folder '" + m_Data.GetPath() + "' : " + c.m_pMessage;
        EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.Text();
    }
    EXPECT_EQ(m_pSystem->GetZeltFileManager()->GetObjectCount(), 0);
    EXPECT_EQ(owner->GetFileCount(), 0);

    // A file that reads whole but whose picture cannot become a texture: refused when its textures
    // are made, after the file was read, with the file named on the line before.
    ZeltWrite::SFile unreadable = ParticleTest::SparkEffect();
    unreadable.m_Shapes[0].m_Frames[0].m_Bytes = unreadable.m_Shapes[0].m_Frames[0].m_Bytes.substr(0, 10);
    m_Data.Write("zelt/picture.zelt", ZeltWrite::Write(unreadable));
    for (const bool atLoad : {true, false})
    {
        SCOPED_TRACE(atLoad ? "at load" : "on request");
        Tests::CLogCapture textures;
        try
        {
            owner->LoadFile("zelt/picture.zelt", atLoad);
            if (!atLoad)
                owner->CreateTextures();
            ADD_FAILURE() << "no exception";
        }
        catch (const ZeltParticles::ZeltGraphics::CZeltGraphicsException& error)
        {
            EXPECT_STREQ(error.GetExceptionMessage(), "Can't create shape texture");
        }
        EXPECT_EQ(textures.LastLine(), "CZeltFile::CreateTextures(...) : FAILED : 'zelt/picture.zelt' in folder '" +
                                           m_Data.GetPath() + "' : Can't create shape texture (device result -1)");
        owner->ReleaseAll();
    }
}

} // namespace
