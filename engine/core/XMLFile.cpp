#include "engine/core/XMLFile.h"

#include "engine/core/AbstractFile.h"
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/FileManager.h"

#include <expat.h>

#include <algorithm>
#include <exception>

namespace Engine
{

namespace
{
// What the Expat handlers reach through the user data.
struct SParseContext
{
    XML_Parser m_Parser;
    CXMLFile::IXMLFileParserCallbacks* m_pCallbacks;
    std::exception_ptr m_Exception;
};

// Runs one callback; an exception is kept for after XML_Parse and stops the parser, and once one
// is kept no further callback runs.
template <class F>
void Forward(void* userData, F call)
{
    SParseContext* context = static_cast<SParseContext*>(userData);
    if (context->m_Exception)
        return;
    try
    {
        call(*context->m_pCallbacks);
    }
    catch (...)
    {
        context->m_Exception = std::current_exception();
        XML_StopParser(context->m_Parser, XML_FALSE);
    }
}

void XMLCALL OnStartElement(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    Forward(userData, [&](CXMLFile::IXMLFileParserCallbacks& callbacks) { callbacks.StartElement(name, attributes); });
}

void XMLCALL OnEndElement(void* userData, const XML_Char* name)
{
    Forward(userData, [&](CXMLFile::IXMLFileParserCallbacks& callbacks) { callbacks.EndElement(name); });
}

void XMLCALL OnCharacterData(void* userData, const XML_Char* text, int length)
{
    Forward(userData, [&](CXMLFile::IXMLFileParserCallbacks& callbacks) { callbacks.CharacterData(text, length); });
}

// Frees the parser however Parse is left.
class CParserHolder
{
public:
    CParserHolder(void*& slot, XML_Parser parser) : m_pSlot(&slot), m_Parser(parser) { slot = parser; }
    ~CParserHolder()
    {
        *m_pSlot = nullptr;
        if (m_Parser)
            XML_ParserFree(m_Parser);
    }
    CParserHolder(const CParserHolder&) = delete;
    CParserHolder& operator=(const CParserHolder&) = delete;

private:
    void** m_pSlot;
    XML_Parser m_Parser;
};
} // namespace

void CXMLFile::CXMLFileParserCallbacks::StartElement(const char* name, const char** attributes)
{
    std::unique_ptr<CXMLElement> element = std::make_unique<CXMLElement>();
    element->SetName(name);
    for (const char** pair = attributes; pair && pair[0]; pair += 2)
        element->GetAttributes().Add(CXMLAttr(CString(pair[0]), CString(pair[1])));
    CXMLElement* raw = element.get();
    if (m_Stack.empty())
        m_pFile->m_pRoot = std::move(element);
    else
        m_Stack.back()->AddChild(element.release());
    m_Stack.push_back(raw);
}

void CXMLFile::CXMLFileParserCallbacks::EndElement(const char*)
{
    if (!m_Stack.empty())
        m_Stack.pop_back();
}

void CXMLFile::CXMLFileParserCallbacks::CharacterData(const char* text, int length)
{
    if (!m_Stack.empty() && length > 0)
        m_Stack.back()->AppendText(text, length);
}

CXMLFile::CXMLFile() : m_pParser(nullptr), m_nChunkSize(DEFAULT_CHUNK_SIZE), m_Callbacks(*this)
{
}

CXMLFile::~CXMLFile()
{
    m_Callbacks.Reset();
    m_pRoot.reset();
}

bool CXMLFile::Parse(CAbstractFile& stream)
{
    m_Callbacks.Reset();
    m_pRoot.reset();
    bool parsed = Parse(stream, m_Callbacks);
    m_Callbacks.Reset();
    // Part of a document is no document: a reader must not take a truncated file for a whole one.
    if (!parsed)
        m_pRoot.reset();
    return parsed;
}

bool CXMLFile::Parse(CAbstractFile& stream, IXMLFileParserCallbacks& callbacks)
{
    m_Error.Empty();
    int64_t remaining = stream.GetBytesLeft();
    if (remaining <= 0)
        return true;

    std::vector<char> buffer(static_cast<size_t>(m_nChunkSize));
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser)
        throw std::bad_alloc();
    CParserHolder holder(m_pParser, parser);
    SParseContext context{parser, &callbacks, nullptr};
    XML_SetUserData(parser, &context);
    XML_SetElementHandler(parser, OnStartElement, OnEndElement);
    XML_SetCharacterDataHandler(parser, OnCharacterData);

    // A document with an error does not parse (an element left open at the end of the stream is
    // one); the rest of the stream is not read once the parser has given up.
    for (;;)
    {
        int wanted = static_cast<int>(std::min<int64_t>(m_nChunkSize, remaining));
        bool final = m_nChunkSize >= remaining;
        int delivered = std::max(stream.Read(buffer.data(), wanted), 0);
        XML_Status status = XML_Parse(parser, buffer.data(), delivered, final ? XML_TRUE : XML_FALSE);
        if (context.m_Exception)
            std::rethrow_exception(context.m_Exception);
        if (status != XML_STATUS_OK)
        {
            m_Error.AssignFormat("%s at line %lu", XML_ErrorString(XML_GetErrorCode(parser)),
                           static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)));
            return false;
        }
        if (final)
            break;
        remaining -= wanted;
    }
    return true;
}

void CXMLFile::Load(const char* path)
{
    CFile file;
    if (!file.Open(path))
        throw CException("CFileManager::CFile::Open(...) : FAILED : Can't open file '%s'", path ? path : "");
    if (!Parse(file) || !m_pRoot)
    {
        // The exception's text is the same for every file: the line before it says which and why.
        CFileManager::GetInstance().LogRefusal("CXMLFile::Load(...)", path,
                                               m_Error.IsEmpty() ? "no root element" : m_Error.GetString());
        throw CException("CXMLFile::Parse(...) : FAILED : Can't parse xml file");
    }
}

} // namespace Engine
