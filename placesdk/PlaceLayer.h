#pragma once
// The layers of a place document: a named, ordered list of top-level objects with flags and custom
// property values. Layers are made, inserted and destroyed through the document's factory.
//
// Layer chunk 0x2222 version 0x102: u32 ID (version 0x102 on), name, bool32 1, bool32 flag A, u32
// (bit 1 flag B, bit 2 sort flag), u32 (bit 0 flag D, bit 1 set when flag E is false), a reserved
// chunk id 0 version 1 holding a u32 0, the custom property values, u32 object count and the
// objects, each as its kind code and its blocks.

#include "engine/core/String.h"
#include "placesdk/CustomPropertyValues.h"
#include "placesdk/PropertyContainer.h"
#include "placesdk/UserDataProvider.h"

#include <cstdint>
#include <vector>

namespace Engine
{
class CArchive;
}

namespace PlaceSDK
{

class CPlaceDoc;
class CPlaceObject;

class CPlaceLayer : public IPlaceCustomPropertyValuesContainer, public CUserDataProvider
{
public:
    // Empty, with an ID from the document's counter.
    explicit CPlaceLayer(CPlaceDoc* document);
    virtual ~CPlaceLayer();
    CPlaceLayer(const CPlaceLayer&) = delete;
    CPlaceLayer& operator=(const CPlaceLayer&) = delete;

    // Reads the chunk (the ID entered in the document's layer map, the objects made through the
    // factory and appended) or writes it. Another chunk id throws PlaceSDK::CPlaceException
    // " Layer Serialize:Error Chunk ! ".
    void Serialize(Engine::CArchive& archive, uint32_t version);
    // The layer's own values only (the document walks the objects).
    void EnumPropertyContainers(IPlaceCustomPropertyVisitor& visitor) override;

    const std::vector<CPlaceObject*>& GetObjects() const { return m_Objects; }
    int GetObjectCount() const { return static_cast<int>(m_Objects.size()); }
    CPlaceObject* GetObject(int index) const { return m_Objects[size_t(index)]; }
    // The first top-level object whose name equals ignoring case, or null.
    CPlaceObject* FindObject(const char* name) const;

    CPlaceDoc* GetDocument() const { return m_pDocument; }
    CCustomPropertyValues& GetPropertyValues() { return m_Values; }
    uint32_t GetID() const { return m_nID; }
    void SetID(uint32_t id) { m_nID = id; }

    Engine::CString m_Name;
    bool m_bFlagD = false;
    bool m_bFlagA = false;
    bool m_bFlagB = false;
    // The place file draws the layer's sprites sorted.
    bool m_bSort = false;
    bool m_bFlagE = true;

private:
    friend class CPlaceFileFactory;

    std::vector<CPlaceObject*> m_Objects;
    CCustomPropertyValues m_Values;
    CPlaceDoc* m_pDocument;
    uint32_t m_nID;
};

} // namespace PlaceSDK
