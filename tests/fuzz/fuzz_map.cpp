// Reads the input as a map file into a map document with a plain sprite library, as the map-file
// manager does before it binds sprite files. Bad input may only throw Engine::CException (the
// document's own exceptions derive from it); whatever was read (also before a throw) must hold
// together: every layer has its height rows of width cells, every non-empty cell points at a
// reference of the library, and the document goes down cleanly. A map read to its end is written
// again, and that form must read back and write to the same bytes.

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "placesdk/MapDoc.h"

#include "FuzzDocumentChecks.h"

#include <set>
#include <vector>

namespace
{
using FuzzDocument::Check;

struct SMap
{
    SMap() : m_Document(nullptr, nullptr), m_Library(&m_Document) { m_Document.SetSpriteLib(&m_Library); }
    ~SMap()
    {
        m_Library.RemoveAll();
        m_Document.SetSpriteLib(nullptr);
    }

    // True when the whole input was read.
    bool Read(const std::vector<uint8_t>& bytes)
    {
        std::vector<uint8_t> copy = bytes;
        Engine::CMemoryFile file(copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size()));
        try
        {
            Engine::CArchive archive(file, false);
            m_Document.Serialize(archive);
        }
        catch (const Engine::CException&)
        {
            return false;
        }
        return file.Tell() == file.GetSize();
    }
    std::vector<uint8_t> Write()
    {
        Engine::CMemoryFile file;
        Engine::CArchive archive(file, true);
        m_Document.Serialize(archive);
        return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
    }
    void Verify() const
    {
        std::set<const SprSDK::CSprSprite*> references;
        for (const SprSDK::CSprSpriteFile* entry : m_Library.GetFiles())
            for (const SprSDK::CSprSprite* sprite : entry->GetSprites())
                references.insert(sprite);
        for (int i = 0; i < m_Document.GetLayerCount(); ++i)
        {
            const MapSDK::CMapLayer& layer = *m_Document.GetLayer(i);
            Check(layer.GetWidth() >= 0 && layer.GetHeight() >= 0);
            for (int y = 0; layer.GetWidth() > 0 && y < layer.GetHeight(); ++y)
                for (int x = 0; x < layer.GetWidth(); ++x)
                {
                    const MapSDK::SMapCell* cell = layer.FindCell(x, y);
                    Check(cell != nullptr);
                    Check(!cell->m_pSprite || references.count(cell->m_pSprite) == 1);
                    Check(cell->m_nValue1 >= 0 && cell->m_nValue1 < 256);
                }
            Check(layer.FindCell(layer.GetWidth(), 0) == nullptr);
        }
    }

    MapSDK::CMapDoc m_Document;
    SprSDK::CSprSpriteLib m_Library;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzDocument::CheckRoundTrip<SMap>(data, size, 0);
    return 0;
}
