#include "tools/MapBuilder.h"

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
    SMap() : m_Document(nullptr, nullptr), m_Library(&m_Document) { m_Document.SetSpriteLib(&m_Library); }
    ~SMap()
    {
        m_Library.RemoveAll();
        m_Document.SetSpriteLib(nullptr);
    }

    MapSDK::CMapDoc m_Document;
    SprSDK::CSprSpriteLib m_Library;
};

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

long long Number(const std::string& text, int line, long long low, long long high, const char* what)
{
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high)
        throw CException("line %d: %s '%s' is not a number from %lld to %lld", line, what, text.c_str(), low, high);
    return value;
}

class CBuilder
{
public:
    CBuilder(MapSDK::CMapDoc& document) : m_Document(document), m_Library(*document.GetSpriteLib()) {}

    void Statement(const std::vector<std::string>& words, int line)
    {
        const std::string& keyword = words[0];
        if (keyword == "file")
            File(words, line);
        else if (keyword == "sprite")
            Sprite(words, line);
        else if (keyword == "layer")
            Layer(words, line);
        else if (keyword == "row")
            Row(words, line);
        else
            throw CException("line %d: unknown statement '%s'", line, keyword.c_str());
    }

    void Finish(int line)
    {
        CheckLayerComplete(line);
    }

private:
    static void Arguments(const std::vector<std::string>& words, size_t low, size_t high, int line)
    {
        if (words.size() < low + 1 || words.size() > high + 1)
            throw CException("line %d: '%s' takes %zu to %zu arguments", line, words[0].c_str(), low, high);
    }

    void File(const std::vector<std::string>& words, int line)
    {
        Arguments(words, 1, 1, line);
        if (m_Library.FindSpriteFile(words[1].c_str()))
            throw CException("line %d: file '%s' is listed twice", line, words[1].c_str());
        m_pFile = m_Library.AddSpriteFile(words[1].c_str());
    }

    void Sprite(const std::vector<std::string>& words, int line)
    {
        if (words.size() != 2 && words.size() != 4)
            throw CException("line %d: 'sprite' takes a name and optionally two numbers", line);
        if (!m_pFile)
            throw CException("line %d: sprite '%s' before any file", line, words[1].c_str());
        if (words[1].find_first_of("@:") != std::string::npos || words[1] == ".")
            throw CException("line %d: sprite name '%s' may not be '.' or hold '@' or ':'", line, words[1].c_str());
        if (m_pFile->FindSprite(words[1].c_str()))
            throw CException("line %d: sprite '%s' is listed twice in '%s'", line, words[1].c_str(),
                             m_pFile->m_Name.GetString());
        SprSDK::CSprSprite* sprite = m_Library.CreateSprite(m_pFile);
        m_pFile->AddSprite(sprite);
        sprite->m_Name = words[1].c_str();
        if (words.size() == 4)
        {
            sprite->m_nValue1 = int32_t(Number(words[2], line, INT32_MIN, INT32_MAX, "value"));
            sprite->m_nValue2 = int32_t(Number(words[3], line, INT32_MIN, INT32_MAX, "value"));
        }
    }

    void Layer(const std::vector<std::string>& words, int line)
    {
        Arguments(words, 5, 5, line);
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
        cell.m_pSprite = Find(reference, line);
    }

    SprSDK::CSprSprite* Find(const std::string& reference, int line) const
    {
        const size_t at = reference.find('@');
        const std::string name = reference.substr(0, at);
        SprSDK::CSprSprite* found = nullptr;
        for (SprSDK::CSprSpriteFile* file : m_Library.GetFiles())
        {
            if (at != std::string::npos && file->m_Name != Engine::CString(reference.substr(at + 1).c_str()))
                continue;
            SprSDK::CSprSprite* sprite = file->FindSprite(name.c_str());
            if (!sprite)
                continue;
            if (found)
                throw CException("line %d: sprite '%s' is in more than one file: name its file with '@'", line,
                                 name.c_str());
            found = sprite;
        }
        if (!found)
            throw CException("line %d: no sprite '%s'", line, reference.c_str());
        return found;
    }

    void CheckLayerComplete(int line) const
    {
        if (m_pLayer && m_nRows != m_pLayer->GetHeight())
            throw CException("line %d: layer '%s' (line %d) has %d of its %d rows", line,
                             m_pLayer->GetName().GetString(), m_nLayerLine, m_nRows, m_pLayer->GetHeight());
    }

    MapSDK::CMapDoc& m_Document;
    SprSDK::CSprSpriteLib& m_Library;
    SprSDK::CSprSpriteFile* m_pFile = nullptr;
    MapSDK::CMapLayer* m_pLayer = nullptr;
    int m_nRows = 0;
    int m_nLayerLine = 0;
};

} // namespace

void BuildDocument(const std::string& description, MapSDK::CMapDoc& document)
{
    if (!document.GetSpriteLib())
        throw CException("MapBuild::BuildDocument() : FAILED : The document has no sprite library");
    CBuilder builder(document);
    std::istringstream lines(description);
    int number = 0;
    for (std::string line; std::getline(lines, line);)
    {
        ++number;
        const std::vector<std::string> words = Words(line);
        if (words.empty() || words[0][0] == '#')
            continue;
        builder.Statement(words, number);
    }
    builder.Finish(number + 1);
}

std::vector<uint8_t> BuildMap(const std::string& description)
{
    SMap map;
    BuildDocument(description, map.m_Document);
    Engine::CMemoryFile file;
    Engine::CArchive archive(file, true);
    map.m_Document.Serialize(archive);
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

std::string DescribeMap(const std::vector<uint8_t>& bytes)
{
    SMap map;
    Engine::CMemoryFile file(const_cast<uint8_t*>(bytes.data()), int(bytes.size()));
    Engine::CArchive archive(file, false);
    map.m_Document.Serialize(archive);
    if (const int64_t left = file.GetBytesLeft())
        throw CException("MapBuild::DescribeMap() : FAILED : %d bytes follow the last layer", static_cast<int>(left));

    std::ostringstream text;
    // A reference name is qualified with its file when another file has the same name.
    std::map<std::string, int> uses;
    for (const SprSDK::CSprSpriteFile* entry : map.m_Library.GetFiles())
        for (const SprSDK::CSprSprite* sprite : entry->GetSprites())
            ++uses[sprite->GetName().GetString()];
    for (const SprSDK::CSprSpriteFile* entry : map.m_Library.GetFiles())
    {
        text << "file " << entry->m_Name.GetString() << "\n";
        for (const SprSDK::CSprSprite* sprite : entry->GetSprites())
        {
            text << "sprite " << sprite->GetName().GetString();
            if (sprite->m_nValue1 != -1 || sprite->m_nValue2 != -1)
                text << " " << sprite->m_nValue1 << " " << sprite->m_nValue2;
            text << "\n";
        }
    }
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
                {
                    text << cell.m_pSprite->GetName().GetString();
                    if (uses[cell.m_pSprite->GetName().GetString()] > 1)
                        text << "@" << cell.m_pSprite->GetFile()->m_Name.GetString();
                }
                if (cell.m_nValue1 != 0 || cell.m_nValue2 != 0)
                    text << ":" << cell.m_nValue1 << ":" << cell.m_nValue2;
            }
            text << "\n";
        }
    }
    return text.str();
}

} // namespace MapBuild
