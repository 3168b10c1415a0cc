// The named resource registry's two operations over a named object manager's table: registering
// under the resource's own name and finding by a caller's path.
#include "engine/placefile/NamedResourceRegistry.h"

#include <gtest/gtest.h>

namespace
{

using Engine::ref_ptr;

class CResource : public Engine::CReferenced, public Engine::CManagedObject
{
public:
    explicit CResource(const char* path) : CManagedObject(path) {}
};

class CRegistry : public Engine::CObjectManager<CResource>
{
public:
    const SEntry* Entry(const char* name) const
    {
        auto found = m_Objects.find(Engine::CString(name));
        return found == m_Objects.end() ? nullptr : &found->second;
    }
};

TEST(NamedResourceRegistry, APathFindsTheEntryOfItsNormalisedFormWhateverItsSlashesAndLetterCase)
{
    CRegistry registry;
    ref_ptr<CResource> menu = new CResource("place/menu.place");
    Engine::RegisterNamedResource(registry, menu.Get());
    const char* paths[] = {"place/menu.place", "PLACE\\Menu.Place", "place\\MENU.place", "Place/menu.PLACE"};
    for (const char* path : paths)
        EXPECT_EQ(Engine::FindNamedResource(registry, path).Get(), menu.Get()) << path;
    // Only ASCII capitals are lowered: other bytes must match exactly.
    EXPECT_FALSE(Engine::FindNamedResource(registry, "place/menu.place "));
    EXPECT_FALSE(Engine::FindNamedResource(registry, "place//menu.place"));
}

TEST(NamedResourceRegistry, RegisteringOneResourceThriceCountsThreeUsesAndHoldsOneReference)
{
    CRegistry registry;
    ref_ptr<CResource> sprite = new CResource("SPR\\Common.SPR");
    for (int i = 0; i < 3; ++i)
        Engine::RegisterNamedResource(registry, sprite.Get());
    ASSERT_EQ(registry.GetObjectCount(), 1);
    const auto* entry = registry.Entry("spr/common.spr");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_nUseCount, 3);
    // The test's reference and the registry's one.
    EXPECT_EQ(sprite->GetRefCount(), 2);

    // Another resource of the same name takes the entry's place; the count goes on.
    ref_ptr<CResource> other = new CResource("spr/common.spr");
    Engine::RegisterNamedResource(registry, other.Get());
    EXPECT_EQ(registry.Entry("spr/common.spr")->m_nUseCount, 4);
    EXPECT_EQ(sprite->GetRefCount(), 1);
    EXPECT_EQ(other->GetRefCount(), 2);
}

TEST(NamedResourceRegistry, FindingGivesANewReferenceAndChangesNoCountAndMakesNoEntry)
{
    CRegistry registry;
    ref_ptr<CResource> map = new CResource("map/level1.map");
    Engine::RegisterNamedResource(registry, map.Get());
    {
        ref_ptr<CResource> found = Engine::FindNamedResource(registry, "MAP/LEVEL1.MAP");
        EXPECT_EQ(map->GetRefCount(), 3);
    }
    EXPECT_EQ(map->GetRefCount(), 2);
    EXPECT_EQ(registry.Entry("map/level1.map")->m_nUseCount, 1);

    EXPECT_FALSE(Engine::FindNamedResource(registry, "map/level2.map"));
    EXPECT_FALSE(Engine::FindNamedResource(registry, ""));
    EXPECT_FALSE(Engine::FindNamedResource(registry, nullptr));
    EXPECT_EQ(registry.GetObjectCount(), 1);
    EXPECT_EQ(registry.Entry("map/level2.map"), nullptr);
}

} // namespace
