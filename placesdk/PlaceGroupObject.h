#pragma once
// Group objects (kind 4): an ordered list of child objects of any kind, each with the group as its
// owning group. Children are inserted and removed through the document's factory.
//
// Group block, chunk 0xABAB version 0x101: u32 child count, an empty reserved chunk 0x100 version 1
// (skipped by its size when read), then each child as its kind code and its blocks.

#include "placesdk/PlaceObject.h"

#include <vector>

namespace PlaceSDK
{

class CPlaceGroupObject : public CPlaceObject
{
public:
    explicit CPlaceGroupObject(CPlaceDoc* document);

    // Its own values, then each child's (recursively).
    void EnumPropertyContainers(IPlaceCustomPropertyVisitor& visitor) override;
    void Serialize(Engine::CArchive& archive, uint32_t version) override;
    // Each child's references.
    void EnumSprites(SprSDK::CSprSpriteVisitor& visitor) override;
    const char* GetAnimatableClassName() const override { return "CAniGroupObject"; }

    const std::vector<CPlaceObject*>& GetChildren() const { return m_Children; }
    int GetChildCount() const { return static_cast<int>(m_Children.size()); }
    CPlaceObject* GetChild(int index) const { return m_Children[size_t(index)]; }

private:
    friend class CPlaceFileFactory;

    std::vector<CPlaceObject*> m_Children;
};

} // namespace PlaceSDK
