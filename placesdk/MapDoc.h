#pragma once
// Map documents (namespace MapSDK): named layers, each a grid of cells that point to sprites
// through the document's sprite library (SprSpriteLib.h). The game's levels are maps. A layer is
// made and destroyed by the document's factory (the engine's factory belongs to the map file,
// engine/mapfile). The document and each layer carry custom property values bound to the
// document's declarations; maps do not store them.
//
// File layout (little-endian; strings, bools and chunks as in the sprite library format):
//   u32 magic 0x0070616D ("map\0"), u32 version V (at most 0x1012)
//   settings block 1: f32, bool, u32 first, u32 second
//   settings block 2: bool, u32 second, third, fourth; V >= 0x1012: u32 0, u32 first
//   V <= 0x1011: u32 library version D (else D is 0x1003); the sprite library of version D
//   u32 layer count; per layer: name, i32 width, height, cell width, cell height, 4 x f32, u32 0,
//   bool, then height rows of width cells: reference id (u32 from V 0x1011 on, u16 before; 0 is an
//   empty cell), two bytes.
// The writer writes version 0x1012 with library version 0x1003 and reference ids 1, 2, ... in
// library order.

#include "engine/core/String.h"
#include "placesdk/CustomPropertyValues.h"
#include "placesdk/PropertyContainer.h"
#include "placesdk/SprSpriteLib.h"
#include "placesdk/UserDataProvider.h"

#include <cstdint>
#include <vector>

namespace Engine
{
class CArchive;
}

namespace MapSDK
{

constexpr uint32_t MAP_MAGIC = 0x0070616D;
// The newest version, the one the writer writes.
constexpr uint32_t MAP_VERSION = 0x1012;
// From this version on, reference ids in cells are 32-bit (16-bit before).
constexpr uint32_t MAP_VERSION_WIDE_IDS = 0x1011;
// From this version on, the library version is not stored: it is MAP_LIBRARY_VERSION.
constexpr uint32_t MAP_VERSION_IMPLIED_LIBRARY = 0x1012;
constexpr uint32_t MAP_LIBRARY_VERSION = 0x1003;

class CMapDoc;

struct SMapCell
{
    // Null for an empty cell.
    SprSDK::CSprSprite* m_pSprite = nullptr;
    // Stored as one byte each.
    int32_t m_nValue1 = 0;
    int32_t m_nValue2 = 0;
};

class CMapLayer : public PlaceSDK::IPlaceCustomPropertyValuesContainer, public PlaceSDK::CUserDataProvider
{
public:
    explicit CMapLayer(CMapDoc* document);
    virtual ~CMapLayer();
    CMapLayer(const CMapLayer&) = delete;
    CMapLayer& operator=(const CMapLayer&) = delete;

    // Reads the layer record of map version V (cells resolved through the document's ids) or
    // writes it. Reading throws Engine::CException for a negative size and for cells that cannot
    // fit in what is left of the file.
    void Serialize(Engine::CArchive& archive, uint32_t version);
    // Height rows of width empty cells.
    void AllocateCells();
    // No cells; width and height 0.
    void FreeCells();

    // The cell, or null outside the grid.
    SMapCell* FindCell(int x, int y);
    const SMapCell* FindCell(int x, int y) const;
    // The reference of a cell; null for an empty cell or outside the grid.
    SprSDK::CSprSprite* GetSprite(int x, int y) const;

    // Offers every non-empty cell's reference.
    void EnumSprites(SprSDK::CSprSpriteVisitor& visitor, SprSDK::ISprSpritesContainer* container);
    void EnumPropertyContainers(PlaceSDK::IPlaceCustomPropertyVisitor& visitor) override;

    CMapDoc* GetDocument() const { return m_pDocument; }
    PlaceSDK::CCustomPropertyValues& GetPropertyValues() { return m_Values; }
    const Engine::CString& GetName() const { return m_Name; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetCellWidth() const { return m_nCellWidth; }
    int GetCellHeight() const { return m_nCellHeight; }

    Engine::CString m_Name;
    // Cells across and down (set them, then AllocateCells).
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    // In pixels.
    int32_t m_nCellWidth = 0;
    int32_t m_nCellHeight = 0;
    // Stored and kept.
    float m_Values4[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool m_bFlag = true;
    // Not stored.
    bool m_bFlag2 = true;

private:
    CMapDoc* m_pDocument;
    std::vector<std::vector<SMapCell>> m_Rows;
    PlaceSDK::CCustomPropertyValues m_Values;
};

// Makes and destroys the layers of a document.
class CMapFactory
{
public:
    virtual CMapLayer* CreateLayer(CMapDoc* document) = 0;
    virtual void DestroyLayer(CMapLayer* layer) = 0;
    // The document's forwarded operation.
    virtual void ReportError(const char* text) = 0;

protected:
    ~CMapFactory() = default;
};

// Kept and written back; nothing in the engine reads them.
struct SMapSettings1
{
    uint32_t m_nFirst = 0x00C0C0C0;
    uint32_t m_nSecond = 0x00808080;
    bool m_bFlag = true;
    float m_fValue = 1.0f;
};
struct SMapSettings2
{
    uint32_t m_nFirst = 0;
    uint32_t m_nSecond = 0x00C0C0C0;
    uint32_t m_nThird = 0x00808080;
    uint32_t m_nFourth = 0x0000FF00;
    bool m_bFlag = true;
    // Not stored.
    float m_fValue = 1.0f;
};

class CMapDoc : public SprSDK::CSpriteLibDoc,
                public SprSDK::ISprSpritesContainer,
                public PlaceSDK::IPlaceCustomPropertyValuesContainer,
                public PlaceSDK::CUserDataProvider
{
public:
    // Without a factory the document makes plain layers itself. The library (may be set later) is
    // the caller's.
    CMapDoc(CMapFactory* factory, SprSDK::CSprSpriteLib* library);
    // A library still attached is emptied first (its entries clear the cells pointing into them);
    // then every layer, first to last, goes to the factory's DestroyLayer.
    ~CMapDoc() override;

    // The factory's ReportError (nothing without a factory).
    void ReportError(const char* text) override;
    // Each layer's cells, layer by layer.
    void EnumSprites(SprSDK::CSprSpriteVisitor& visitor) override;
    // The document's values, then every layer's.
    void EnumPropertyContainers(PlaceSDK::IPlaceCustomPropertyVisitor& visitor) override;

    // Reads a whole map into this empty document (layers made through the factory), or writes it
    // in the newest form. Reading throws PlaceSDK::CPlaceException (no text; its fault names what
    // was found) for a wrong magic or a version above 0x1012, the library's errors and the archive's short read; the document then
    // holds what was read.
    void Serialize(Engine::CArchive& archive);

    // A new layer from the factory, appended.
    CMapLayer* AddLayer();
    int GetLayerCount() const { return static_cast<int>(m_Layers.size()); }
    CMapLayer* GetLayer(int index) const { return m_Layers[static_cast<size_t>(index)]; }
    // The first layer whose name equals the text exactly, or null.
    CMapLayer* FindLayer(const char* name) const;
    // Destroys every layer through the factory, first to last.
    void RemoveAllLayers();

    CMapFactory* GetFactory() const { return m_pFactory; }
    PlaceSDK::CCustomDocProperty& GetDeclarations() { return m_Declarations; }
    PlaceSDK::CCustomPropertyValues& GetPropertyValues() { return m_Values; }

    SMapSettings1 m_Settings1;
    SMapSettings2 m_Settings2;

private:
    void DestroyLayer(CMapLayer* layer);

    PlaceSDK::CCustomDocProperty m_Declarations;
    PlaceSDK::CCustomPropertyValues m_Values;
    CMapFactory* m_pFactory;
    std::vector<CMapLayer*> m_Layers;
};

} // namespace MapSDK
