#pragma once
// Reads XML documents with Expat. `Parse` feeds a stream to the parser in chunks and hands every
// start tag, end tag and piece of character data to a callbacks object: the file's own, which
// builds the element tree, or a reader's own (the locale manager streams its strings this way).
// A syntax error, a document cut short among them, ends the parse: `Parse` returns false, says why
// in GetError and keeps no tree (a reader's own callbacks have seen the events before the error).
// An exception thrown by a callback stops the parser and leaves `Parse` once Expat has returned
// (no exception ever crosses Expat's C frames).

#include "engine/core/XMLElement.h"

#include <memory>
#include <vector>

namespace Engine
{

class CAbstractFile;

class CXMLFile
{
public:
    // The parser's events. Attributes come as name/value pairs ending with a null name.
    class IXMLFileParserCallbacks
    {
    public:
        virtual void StartElement(const char* name, const char** attributes) = 0;
        virtual void EndElement(const char* name) = 0;
        virtual void CharacterData(const char* text, int length) = 0;

    protected:
        virtual ~IXMLFileParserCallbacks() {}
    };

    // Builds the tree: the first element is the root, every later one a child of the innermost
    // open element; character data goes to the innermost open element's text.
    class CXMLFileParserCallbacks : public IXMLFileParserCallbacks
    {
    public:
        explicit CXMLFileParserCallbacks(CXMLFile& file) : m_pFile(&file) {}
        void StartElement(const char* name, const char** attributes) override;
        void EndElement(const char* name) override;
        void CharacterData(const char* text, int length) override;
        void Reset() { m_Stack.clear(); }

    private:
        CXMLFile* m_pFile;
        std::vector<CXMLElement*> m_Stack;
    };

    static constexpr int DEFAULT_CHUNK_SIZE = 65536;

    CXMLFile();
    ~CXMLFile();
    CXMLFile(const CXMLFile&) = delete;
    CXMLFile& operator=(const CXMLFile&) = delete;

    // Parses what is left of the stream into the file's own tree (any earlier tree is dropped).
    // True also when nothing is left to read (no tree is built then); false, with no tree, when
    // the document has an error or ends before its root element is closed.
    bool Parse(CAbstractFile& stream);
    // Parses what is left of the stream, reporting to `callbacks`.
    bool Parse(CAbstractFile& stream, IXMLFileParserCallbacks& callbacks);

    // Opens `path` through the file manager and parses it. Throws CException
    // "CFileManager::CFile::Open(...) : FAILED : Can't open file '%s'" when it cannot be opened and
    // "CXMLFile::Parse(...) : FAILED : Can't parse xml file" when it does not parse or has no root
    // element; the log line before the latter names the file, where it was found and why it
    // does not parse.
    void Load(const char* path);

    CXMLElement* GetRoot() const { return m_pRoot.get(); }
    // Why the last parse stopped before the end of the document ("unclosed token at line 3"), or
    // empty when it reached the end without a complaint.
    const CString& GetError() const { return m_Error; }
    int GetChunkSize() const { return m_nChunkSize; }
    void SetChunkSize(int size) { m_nChunkSize = size > 0 ? size : DEFAULT_CHUNK_SIZE; }

private:
    void* m_pParser; // the Expat parser while a parse runs
    int m_nChunkSize;
    CXMLFileParserCallbacks m_Callbacks;
    std::unique_ptr<CXMLElement> m_pRoot;
    CString m_Error;
};

} // namespace Engine
