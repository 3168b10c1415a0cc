/*
 * Reads and writes map documents and manages their layers, each a row-by-row grid of cells whose
 * sprite pointers point into the document's sprite library. The document owns its layer pointers
 * and makes and destroys them through its factory, or with new and delete when there is none. A
 * whole map goes header, two settings blocks, library, then layers. Cells come after the library
 * so that reading can resolve stored reference ids with FindSpriteByID, and writing can turn
 * pointers back into ids with GetWriteID. The file version decides the width of the ids and
 * whether the library version is stored.
 */
#include "placesdk/MapDoc.h"

#include "engine/core/AbstractFile.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "placesdk/PlaceException.h"

#include <algorithm>

namespace MapSDK
{

using Engine::CArchive;
using Engine::CString;

// -------------------------------------------------------------------------------------------------
// Layers

CMapLayer::CMapLayer(CMapDoc* document) : m_pDocument(document), m_Values(&document->GetDeclarations())
{
}

CMapLayer::~CMapLayer() = default;

void CMapLayer::AllocateCells()
{
    // A layer without cells keeps its numbers but gets no rows (a height of millions costs nothing).
    if (m_nWidth <= 0 || m_nHeight <= 0)
    {
        // Swapping with an empty vector gives back the memory, not just the elements; the width
        // and height stay, so a height of 1000000 with width 0 allocates nothing.
        std::vector<std::vector<SMapCell>>().swap(m_Rows);
        return;
    }
    // Each row is its own vector of width default cells: a null sprite and both values 0.
    m_Rows.assign(static_cast<size_t>(m_nHeight), std::vector<SMapCell>(static_cast<size_t>(m_nWidth)));
}

void CMapLayer::FreeCells()
{
    // The width and height are zeroed as well, so they agree with the now empty rows.
    std::vector<std::vector<SMapCell>>().swap(m_Rows);
    m_nWidth = 0;
    m_nHeight = 0;
}

SMapCell* CMapLayer::FindCell(int x, int y)
{
    // The bounds come from the row vectors themselves, not from m_nWidth and m_nHeight, so a layer
    // whose numbers were set without AllocateCells yields null here instead of an index past its
    // rows.
    if (y < 0 || y >= static_cast<int>(m_Rows.size()) || x < 0 || x >= static_cast<int>(m_Rows[size_t(y)].size()))
        return nullptr;
    return &m_Rows[size_t(y)][size_t(x)];
}

const SMapCell* CMapLayer::FindCell(int x, int y) const
{
    return const_cast<CMapLayer*>(this)->FindCell(x, y);
}

SprSDK::CSprSprite* CMapLayer::GetSprite(int x, int y) const
{
    const SMapCell* cell = FindCell(x, y);
    return cell ? cell->m_pSprite : nullptr;
}

void CMapLayer::EnumSprites(SprSDK::CSprSpriteVisitor& visitor, SprSDK::ISprSpritesContainer* container)
{
    for (std::vector<SMapCell>& row : m_Rows)
    {
        for (SMapCell& cell : row)
        {
            if (cell.m_pSprite)
                visitor.Visit(cell.m_pSprite, container);
        }
    }
}

void CMapLayer::EnumPropertyContainers(PlaceSDK::IPlaceCustomPropertyVisitor& visitor)
{
    visitor.Visit(m_Values);
}

void CMapLayer::Serialize(CArchive& archive, uint32_t version)
{
    // Example: version 0x1011 or 0x1012 gives 32-bit ids, 0x1010 gives 16-bit ones.
    const bool wideIDs = version >= MAP_VERSION_WIDE_IDS;
    if (archive.IsStoring())
    {
        archive.WriteString(m_Name);
        archive.WriteDWord(static_cast<uint32_t>(m_nWidth));
        archive.WriteDWord(static_cast<uint32_t>(m_nHeight));
        archive.WriteDWord(static_cast<uint32_t>(m_nCellWidth));
        archive.WriteDWord(static_cast<uint32_t>(m_nCellHeight));
        for (float value : m_Values4)
            archive.WriteFloat(value);
        // A zero placeholder that the reader skips.
        archive.WriteDWord(0);
        archive.WriteBool(m_bFlag);
        // With width 0 no cells are written whatever the height, matching the reader, whose
        // AllocateCells makes no rows then. Cells outside the allocated rows still write id 0 and
        // two zero bytes, so the cell data always fills width times height cells.
        for (int y = 0; m_nWidth > 0 && y < m_nHeight; ++y)
        {
            for (int x = 0; x < m_nWidth; ++x)
            {
                const SMapCell* cell = FindCell(x, y);
                const uint32_t id = cell && cell->m_pSprite ? m_pDocument->GetWriteID(cell->m_pSprite) : 0;
                if (wideIDs)
                    archive.WriteDWord(id);
                else
                    archive.WriteWord(static_cast<uint16_t>(id));
                // Only the low byte of each value is stored.
                archive.WriteByte(static_cast<uint8_t>(cell ? cell->m_nValue1 : 0));
                archive.WriteByte(static_cast<uint8_t>(cell ? cell->m_nValue2 : 0));
            }
        }
        return;
    }

    archive.ReadString(m_Name);
    const int32_t width = static_cast<int32_t>(archive.ReadDWord());
    const int32_t height = static_cast<int32_t>(archive.ReadDWord());
    m_nCellWidth = static_cast<int32_t>(archive.ReadDWord());
    m_nCellHeight = static_cast<int32_t>(archive.ReadDWord());
    for (float& value : m_Values4)
        value = archive.ReadFloat();
    archive.ReadDWord();
    m_bFlag = archive.ReadBool();
    // Every cell takes at least four bytes: a size the rest of the file cannot hold is refused
    // before anything is allocated.
    const int64_t cellBytes = wideIDs ? 6 : 4;
    // The product is taken in 64 bits so large sizes cannot overflow. Example with wide ids: 600
    // bytes left allows 600 / 6 = 100 cells, so 10 x 10 passes and 11 x 10 throws. A zero width or
    // height always passes.
    if (width < 0 || height < 0 || int64_t(width) * int64_t(height) > archive.GetFile().GetBytesLeft() / cellBytes)
        throw Engine::CException("MapSDK::CMapLayer::Serialize() : FAILED : Layer '%s' of %d x %d cells does not fit "
                                 "in the file",
                                 m_Name.GetString(), static_cast<int>(width), static_cast<int>(height));
    // Only the width and height wait for the check; the name, cell sizes, floats and flag read
    // above are already overwritten when it throws.
    m_nWidth = width;
    m_nHeight = height;
    AllocateCells();
    // The loop runs over the rows actually made, so a zero width reads no cells, matching the
    // writer.
    for (int y = 0; y < static_cast<int>(m_Rows.size()); ++y)
    {
        for (int x = 0; x < m_nWidth; ++x)
        {
            SMapCell& cell = m_Rows[size_t(y)][size_t(x)];
            // The id comes before the two bytes, in the order the writer uses.
            const uint32_t id = wideIDs ? archive.ReadDWord() : archive.ReadWord();
            cell.m_nValue1 = archive.ReadByte();
            cell.m_nValue2 = archive.ReadByte();
            cell.m_pSprite = id == 0 ? nullptr : m_pDocument->FindSpriteByID(id);
        }
    }
}

// -------------------------------------------------------------------------------------------------
// The document

CMapDoc::CMapDoc(CMapFactory* factory, SprSDK::CSprSpriteLib* library) : m_Values(&m_Declarations), m_pFactory(factory)
{
    // m_Declarations is declared before m_Values and so is constructed first, which m_Values'
    // constructor needs because it takes the declarations' factory.
    SetSpriteLib(library);
}

CMapDoc::~CMapDoc()
{
    // The library is emptied while the layers whose cells point at its entries still exist; the
    // layers go only afterwards.
    if (SprSDK::CSprSpriteLib* library = GetSpriteLib())
        library->RemoveAll();
    RemoveAllLayers();
}

void CMapDoc::ReportError(const char* text)
{
    if (m_pFactory)
        m_pFactory->ReportError(text);
}

void CMapDoc::EnumSprites(SprSDK::CSprSpriteVisitor& visitor)
{
    for (CMapLayer* layer : m_Layers)
        layer->EnumSprites(visitor, this);
}

void CMapDoc::EnumPropertyContainers(PlaceSDK::IPlaceCustomPropertyVisitor& visitor)
{
    visitor.Visit(m_Values);
    for (CMapLayer* layer : m_Layers)
        layer->EnumPropertyContainers(visitor);
}

CMapLayer* CMapDoc::AddLayer()
{
    // A layer made with new here must be freed with delete, which DestroyLayer does when there is
    // no factory.
    CMapLayer* layer = m_pFactory ? m_pFactory->CreateLayer(this) : new CMapLayer(this);
    m_Layers.push_back(layer);
    return layer;
}

CMapLayer* CMapDoc::FindLayer(const char* name) const
{
    for (CMapLayer* layer : m_Layers)
    {
        // A null name is compared as the empty string.
        if (layer->GetName().EqualsText(name ? name : ""))
            return layer;
    }
    return nullptr;
}

void CMapDoc::DestroyLayer(CMapLayer* layer)
{
    if (m_pFactory)
        m_pFactory->DestroyLayer(layer);
    else
        delete layer;
}

void CMapDoc::RemoveAllLayers()
{
    while (!m_Layers.empty())
    {
        // The layer leaves the list before it is destroyed, so the list never holds a destroyed
        // layer.
        CMapLayer* layer = m_Layers.front();
        m_Layers.erase(m_Layers.begin());
        DestroyLayer(layer);
    }
}

void CMapDoc::Serialize(CArchive& archive)
{
    SprSDK::CSprSpriteLib* library = GetSpriteLib();
    // Both directions need the library, because cell ids are resolved through it.
    if (!library)
        throw Engine::CException("MapSDK::CMapDoc::Serialize() : FAILED : The document has no sprite library");
    if (archive.IsStoring())
    {
        archive.WriteDWord(MAP_MAGIC);
        archive.WriteDWord(MAP_VERSION);
        archive.WriteFloat(m_Settings1.m_fValue);
        archive.WriteBool(m_Settings1.m_bFlag);
        archive.WriteDWord(m_Settings1.m_nFirst);
        archive.WriteDWord(m_Settings1.m_nSecond);
        archive.WriteBool(m_Settings2.m_bFlag);
        archive.WriteDWord(m_Settings2.m_nSecond);
        archive.WriteDWord(m_Settings2.m_nThird);
        archive.WriteDWord(m_Settings2.m_nFourth);
        // A zero placeholder; reading from version 0x1012 on skips it.
        archive.WriteDWord(0);
        archive.WriteDWord(m_Settings2.m_nFirst);
        // No library version is written, because version 0x1012 implies 0x1003.
        library->Serialize(archive, MAP_LIBRARY_VERSION);
        archive.WriteDWord(static_cast<uint32_t>(m_Layers.size()));
        for (CMapLayer* layer : m_Layers)
            layer->Serialize(archive, MAP_VERSION);
        return;
    }

    // Both refusals keep their empty message; the fault says what was found.
    const uint32_t magic = archive.ReadDWord();
    if (magic != MAP_MAGIC)
        PlaceSDK::ThrowRefusal(CString::Format("magic 0x%08X (0x%08X expected)", magic, MAP_MAGIC));
    const uint32_t version = archive.ReadDWord();
    // Only newer versions are refused; every lower version is read.
    if (version > MAP_VERSION)
        PlaceSDK::ThrowRefusal(CString::Format("version 0x%X (0x%X at most)", version, MAP_VERSION));
    m_Settings1.m_fValue = archive.ReadFloat();
    m_Settings1.m_bFlag = archive.ReadBool();
    m_Settings1.m_nFirst = archive.ReadDWord();
    m_Settings1.m_nSecond = archive.ReadDWord();
    m_Settings2.m_bFlag = archive.ReadBool();
    m_Settings2.m_nSecond = archive.ReadDWord();
    m_Settings2.m_nThird = archive.ReadDWord();
    m_Settings2.m_nFourth = archive.ReadDWord();
    // Example: at version 0x1011 neither field is present, and m_Settings2.m_nFirst keeps its
    // current value.
    if (version >= MAP_VERSION_IMPLIED_LIBRARY)
    {
        archive.ReadDWord();
        m_Settings2.m_nFirst = archive.ReadDWord();
    }
    // Example: version 0x1012 gives library version 0x1003; version 0x1011 reads it from the file.
    const uint32_t libraryVersion = version >= MAP_VERSION_IMPLIED_LIBRARY ? MAP_LIBRARY_VERSION : archive.ReadDWord();
    library->Serialize(archive, libraryVersion);
    const uint32_t count = archive.ReadDWord();
    // Each layer is appended before it reads itself, so after a failure the partly read layer
    // stays in the document.
    for (uint32_t i = 0; i < count; ++i)
        AddLayer()->Serialize(archive, version);
}

} // namespace MapSDK
