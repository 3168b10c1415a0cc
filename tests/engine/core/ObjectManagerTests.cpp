// Named object managers: resource names, one object per normalised name shared by use count, and
// the lists of a local manager.
#include "engine/core/Exception.h"
#include "engine/core/ObjectManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Engine::CString;
using Engine::ref_ptr;

class CNote : public Engine::CReferenced, public Engine::CManagedObject
{
public:
    explicit CNote(const char* path) : CManagedObject(path) { ++s_nAlive; }
    ~CNote() override { --s_nAlive; }
    static int s_nAlive;
};
int CNote::s_nAlive = 0;

class CNoteManager : public Engine::CObjectManager<CNote>
{
public:
    // Loads a note, counting the loads; a path with "missing" in it fails like an unopenable file.
    ref_ptr<CNote> Get(const char* path)
    {
        return GetOrLoad(path, [this](const char* name) {
            if (std::string(name).find("missing") != std::string::npos)
                throw Engine::CException("Unable to open '%s'", name);
            m_Loads.push_back(name);
            return ref_ptr<CNote>(new CNote(name));
        });
    }
    std::vector<std::string> m_Loads;
};

TEST(ObjectManager, ResourceNamesAreLowerCaseWithForwardSlashes)
{
    const struct
    {
        const char* m_pPath;
        const char* m_pName;
    } cases[] = {
        {"SPR\\Common.SPR", "spr/common.spr"}, {"spr/menu.spr", "spr/menu.spr"}, {"A\\B\\C", "a/b/c"},
        {"", ""},  {"\xC4Z\\x", "\xC4z/x"}, // only ASCII capitals change
        {"Place/Level_1.PLACE", "place/level_1.place"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Engine::MakeResourceName(c.m_pPath).GetString(), c.m_pName) << c.m_pPath;
    EXPECT_STREQ(Engine::MakeResourceName(nullptr).GetString(), "");
}

TEST(ObjectManager, ANameIsLoadedOnceAndSharedByUseCount)
{
    {
        CNoteManager manager;
        ref_ptr<CNote> first = manager.Get("SPR\\Menu.SPR");
        ref_ptr<CNote> second = manager.Get("spr/menu.spr");
        EXPECT_EQ(first.Get(), second.Get());
        EXPECT_EQ(manager.m_Loads, std::vector<std::string>{"SPR\\Menu.SPR"});
        EXPECT_STREQ(first->GetResourceName().GetString(), "spr/menu.spr");
        EXPECT_EQ(manager.GetUseCount("Spr/Menu.spr"), 2);
        EXPECT_EQ(manager.FindObject("SPR/MENU.SPR").Get(), first.Get());

        // Release once: still there; again: the entry goes and, once nothing holds it, the object.
        manager.ReleaseObject(first.Get());
        EXPECT_EQ(manager.GetUseCount("spr/menu.spr"), 1);
        manager.ReleaseObject(first.Get());
        EXPECT_EQ(manager.GetObjectCount(), 0);
        EXPECT_EQ(manager.FindObject("spr/menu.spr").Get(), nullptr);
        first.Reset();
        EXPECT_EQ(CNote::s_nAlive, 1);
        second.Reset();
        EXPECT_EQ(CNote::s_nAlive, 0);

        // A later get loads it again.
        manager.Get("spr/menu.spr");
        EXPECT_EQ(manager.m_Loads.size(), 2u);
    }
    EXPECT_EQ(CNote::s_nAlive, 0);
}

TEST(ObjectManager, EntriesAreInNameOrderAndFailuresRegisterNothing)
{
    CNoteManager manager;
    manager.Get("b.txt");
    manager.Get("A.txt");
    manager.Get("c/../z.txt");
    EXPECT_THROW(manager.Get("missing.txt"), Engine::CException);
    ASSERT_EQ(manager.GetObjectCount(), 3);
    std::vector<std::string> names;
    for (int i = 0; i < manager.GetObjectCount(); ++i)
        names.push_back(manager.GetObject(i)->GetResourceName().GetString());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "c/../z.txt"}));
    EXPECT_EQ(manager.GetObject(3).Get(), nullptr);
    std::vector<CString> live;
    manager.GetLiveObjectNames(live);
    EXPECT_EQ(live.size(), 3u);

    // Releasing what the table does not hold changes nothing.
    ref_ptr<CNote> stranger = new CNote("b.TXT");
    manager.ReleaseObject(nullptr);
    ref_ptr<CNote> unnamed = new CNote("nowhere");
    manager.ReleaseObject(unnamed.Get());
    EXPECT_EQ(manager.GetObjectCount(), 3);
    // An object of a held name counts as that name.
    manager.ReleaseObject(stranger.Get());
    EXPECT_EQ(manager.GetObjectCount(), 2);
    manager.RemoveAllObjects();
    EXPECT_EQ(manager.GetObjectCount(), 0);
}

TEST(LocalObjectManager, AcquisitionsAreGivenBackOneByOne)
{
    Engine::CLocalObjectManager<CNote> local;
    ref_ptr<CNote> menu = new CNote("menu");
    ref_ptr<CNote> font = new CNote("font");
    local.AddObject(menu.Get());
    local.AddObject(font.Get());
    local.AddObject(menu.Get());
    local.AddObject(menu.Get());
    EXPECT_EQ(local.GetAcquiredObjects().size(), 4u);
    ASSERT_EQ(local.GetDistinctObjects().size(), 2u);
    EXPECT_EQ(local.GetDistinctObjects()[0].Get(), menu.Get());
    EXPECT_EQ(local.GetDistinctObjects()[1].Get(), font.Get());

    local.RemoveObject(menu.Get());
    EXPECT_TRUE(local.Contains(menu.Get()));
    EXPECT_EQ(local.GetDistinctObjects().size(), 2u);
    // The first equal acquisition went; the order of the rest is kept.
    EXPECT_EQ(local.GetAcquiredObjects()[0].Get(), font.Get());
    local.RemoveObject(menu.Get());
    local.RemoveObject(menu.Get());
    EXPECT_FALSE(local.Contains(menu.Get()));
    ASSERT_EQ(local.GetDistinctObjects().size(), 1u);
    EXPECT_EQ(local.GetDistinctObjects()[0].Get(), font.Get());
    // Removing what is not held changes nothing.
    local.RemoveObject(menu.Get());
    EXPECT_EQ(local.GetAcquiredObjects().size(), 1u);

    local.FreeLists();
    EXPECT_TRUE(local.GetAcquiredObjects().empty());
    EXPECT_TRUE(local.GetDistinctObjects().empty());
    EXPECT_EQ(font->GetRefCount(), 1);
}

} // namespace
