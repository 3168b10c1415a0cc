/*
 * Turns a map description into a MapSDK::CMapDoc and a map file, and turns a map file back into a
 * description. BuildText supplies the statement loop, the number parsing and the file and sprite
 * reference statements. CBuilder adds the layer and row statements and fills the last layer's
 * cells row by row. SMap pairs a document with a sprite library of its own for both directions.
 * The map bytes come from the document's Serialize through an in-memory archive.
 */
#include "tools/MapBuilder.h"

#include "tools/BuilderText.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>

namespace MapBuild
{

namespace
{

using Engine::CException;

// Cells are made in memory and described row by row: layers are kept to what a level can use.
constexpr int MAX_LAYER_SIZE = 4096;

// The document with a plain library of its own, taken down in the right order.
struct SMap
{
    // m_Document is declared first, so it exists before m_Library receives its address, and then
    // the document is pointed at the library. The destructor empties the library and detaches it
    // from the document before the members go; members are destroyed in reverse order, library
    // first.
    SMap() : m_Document(nullptr, nullptr), m_Library(&m_Document) { m_Document.SetSpriteLib(&m_Library); }
    ~SMap()
    {
        m_Library.RemoveAll();
        m_Document.SetSpriteLib(nullptr);
    }

    MapSDK::CMapDoc m_Document;
    SprSDK::CSprSpriteLib m_Library;
};

using BuildText::Number;

class CBuilder
{
public:
    CBuilder(MapSDK::CMapDoc& document) : m_Document(document), m_References(*document.GetSpriteLib()) {}

    // A statement that m_References accepts is used up there. Anything else must be layer or row.
    void Statement(const std::vector<std::string>& words, int line)
    {
        const std::string& keyword = words[0];
        if (m_References.Statement(words, line))
            return;
        if (keyword == "layer")
            Layer(words, line);
        else if (keyword == "row")
            Row(words, line);
        else
            throw CException("line %d: unknown statement '%s'", line, keyword.c_str());
    }

    // Called with the line after the last statement, so a last layer that is short of rows is
    // reported there. A description with no layer passes and leaves the document empty.
    void Finish(int line)
    {
        CheckLayerComplete(line);
    }

private:
    // Takes exactly a name, width, height, cell width and cell height, and the previous layer must
    // be complete before a new one starts. Width and height are limited to 0 through
    // MAX_LAYER_SIZE, and the cell size to any int32. Example: layer items 12 9 40 40 allocates
    // 108 cells and expects nine rows.
    void Layer(const std::vector<std::string>& words, int line)
    {
        BuildText::Arguments(words, 5, 5, line);
        CheckLayerComplete(line);
        const int width = int(Number(words[2], line, 0, MAX_LAYER_SIZE, "width"));
        const int height = int(Number(words[3], line, 0, MAX_LAYER_SIZE, "height"));
        m_pLayer = m_Document.AddLayer();
        m_pLayer->m_Name = words[1].c_str();
        m_pLayer->m_nWidth = width;
        m_pLayer->m_nHeight = height;
        m_pLayer->m_nCellWidth = int32_t(Number(words[4], line, INT32_MIN, INT32_MAX, "cell width"));
        m_pLayer->m_nCellHeight = int32_t(Number(words[5], line, INT32_MIN, INT32_MAX, "cell height"));
        m_pLayer->AllocateCells();
        m_nRows = 0;
        m_nLayerLine = line;
    }

    // Rows fill the layer from y = 0 downward, one row per statement. A row beyond the height is
    // refused, and so is a row of the wrong width: a layer of width 12 needs exactly 12 cell words
    // after row.
    void Row(const std::vector<std::string>& words, int line)
    {
        if (!m_pLayer)
            throw CException("line %d: row before any layer", line);
        if (m_nRows >= m_pLayer->GetHeight())
            throw CException("line %d: layer '%s' has only %d rows", line, m_pLayer->GetName().GetString(),
                             m_pLayer->GetHeight());
        if (int(words.size()) - 1 != m_pLayer->GetWidth())
            throw CException("line %d: row of %d cells in layer '%s' of width %d", line, int(words.size()) - 1,
                             m_pLayer->GetName().GetString(), m_pLayer->GetWidth());
        for (int x = 0; x < m_pLayer->GetWidth(); ++x)
            Cell(words[size_t(x) + 1], *m_pLayer->FindCell(x, m_nRows), line);
        ++m_nRows;
    }

    // Accepts name, name:a:b or .:a:b. Both values must follow the first colon and lie in 0 to
    // 255. The values are stored before the name is looked at, so .:1:2 leaves the sprite empty
    // but sets the values to 1 and 2. The text before the colon goes to m_References.Find, which
    // resolves the name or refuses it.
    void Cell(const std::string& text, MapSDK::SMapCell& cell, int line)
    {
        std::string reference = text;
        const size_t colon = text.find(':');
        if (colon != std::string::npos)
        {
            reference = text.substr(0, colon);
            const std::string values = text.substr(colon + 1);
            const size_t second = values.find(':');
            if (second == std::string::npos)
                throw CException("line %d: cell '%s' needs both values after its name", line, text.c_str());
            cell.m_nValue1 = int32_t(Number(values.substr(0, second), line, 0, 255, "cell value"));
            cell.m_nValue2 = int32_t(Number(values.substr(second + 1), line, 0, 255, "cell value"));
        }
        if (reference == ".")
            return;
        cell.m_pSprite = m_References.Find(reference, line);
    }

    // Names both the current line and the line where the layer began.
    void CheckLayerComplete(int line) const
    {
        if (m_pLayer && m_nRows != m_pLayer->GetHeight())
            throw CException("line %d: layer '%s' (line %d) has %d of its %d rows", line,
                             m_pLayer->GetName().GetString(), m_nLayerLine, m_nRows, m_pLayer->GetHeight());
    }

    MapSDK::CMapDoc& m_Document;
    BuildText::CSpriteReferences m_References;
    MapSDK::CMapLayer* m_pLayer = nullptr;
    // Rows of m_pLayer filled so far; each layer statement resets it.
    int m_nRows = 0;
    int m_nLayerLine = 0;
};

} // namespace

// A document without a sprite library is refused, since CSpriteReferences works on it. last
// follows the line of the last statement so that Finish can name the line after it.
void BuildDocument(const std::string& description, MapSDK::CMapDoc& document)
{
    if (!document.GetSpriteLib())
        throw CException("MapBuild::BuildDocument() : FAILED : The document has no sprite library");
    CBuilder builder(document);
    int last = 0;
    BuildText::ForEachStatement(description, [&](const std::vector<std::string>& words, int line) {
        builder.Statement(words, line);
        last = line;
    });
    builder.Finish(last + 1);
}

// The archive's true flag makes it write. The bytes are copied out of the memory file before SMap
// takes the document down.
std::vector<uint8_t> BuildMap(const std::string& description)
{
    SMap map;
    BuildDocument(description, map.m_Document);
    Engine::CMemoryFile file;
    Engine::CArchive archive(file, true);
    map.m_Document.Serialize(archive);
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

// Reads through a non-writing archive over the given bytes, and fails if any bytes are left after
// the document. The text lists the library first, then each layer with one row line per y. A
// cell's values are written only when either one is non-zero, so a sprite cell with 0:0 is written
// as its name alone and reads back the same.
std::string DescribeMap(const std::vector<uint8_t>& bytes)
{
    SMap map;
    Engine::CMemoryFile file(const_cast<uint8_t*>(bytes.data()), int(bytes.size()));
    Engine::CArchive archive(file, false);
    map.m_Document.Serialize(archive);
    if (const int64_t left = file.GetBytesLeft())
        throw CException("MapBuild::DescribeMap() : FAILED : %d bytes follow the last layer", static_cast<int>(left));

    std::ostringstream text;
    BuildText::CSpriteReferences::Describe(map.m_Library, text);
    for (int i = 0; i < map.m_Document.GetLayerCount(); ++i)
    {
        const MapSDK::CMapLayer& layer = *map.m_Document.GetLayer(i);
        // A layer without cells may claim any number of rows; its description could not be built
        // again either.
        if (layer.GetWidth() > MAX_LAYER_SIZE || layer.GetHeight() > MAX_LAYER_SIZE)
            throw CException("MapBuild::DescribeMap() : FAILED : Layer '%s' of %d x %d cells is larger than %d x %d",
                             layer.GetName().GetString(), layer.GetWidth(), layer.GetHeight(), MAX_LAYER_SIZE,
                             MAX_LAYER_SIZE);
        text << "layer " << layer.GetName().GetString() << " " << layer.GetWidth() << " " << layer.GetHeight() << " "
             << layer.GetCellWidth() << " " << layer.GetCellHeight() << "\n";
        for (int y = 0; y < layer.GetHeight(); ++y)
        {
            text << "row";
            for (int x = 0; x < layer.GetWidth(); ++x)
            {
                const MapSDK::SMapCell& cell = *layer.FindCell(x, y);
                text << " ";
                if (!cell.m_pSprite)
                    text << ".";
                else
                    text << BuildText::CSpriteReferences::Name(map.m_Library, *cell.m_pSprite);
                if (cell.m_nValue1 != 0 || cell.m_nValue2 != 0)
                    text << ":" << cell.m_nValue1 << ":" << cell.m_nValue2;
            }
            text << "\n";
        }
    }
    return text.str();
}

} // namespace MapBuild
