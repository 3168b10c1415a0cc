// Parses the input as an XML document into the element tree and reads every attribute with every
// typed getter, then parses it again with callbacks that throw after a number of events chosen by
// the first byte: the exception must come out of Parse and nothing may leak.

#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/XMLFile.h"

#include <cstdint>
#include <vector>

using Engine::CException;
using Engine::CMemoryFile;
using Engine::CXMLAttr;
using Engine::CXMLElement;
using Engine::CXMLFile;

namespace
{
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void Walk(const CXMLElement* root)
{
    std::vector<const CXMLElement*> pending{root};
    while (!pending.empty())
    {
        const CXMLElement* element = pending.back();
        pending.pop_back();
        const Engine::CXMLAttrList& attributes = element->GetAttributes();
        for (int i = 0; i < attributes.GetCount(); ++i)
        {
            const CXMLAttr& attr = attributes[i];
            Check(attributes.FindAttribute(attr.GetName().GetString()) <= i);
            int n;
            float f;
            double d;
            bool b;
            bool isInt = attr.TryGetIntValue(n);
            attr.TryGetFloatValue(f);
            attr.TryGetDoubleValue(d);
            attr.TryGetBoolValue(b);
            try
            {
                Check(attr.GetIntValue() == n && isInt);
            }
            catch (const CException&)
            {
                Check(!isInt);
            }
            try
            {
                attr.GetBoolValue();
            }
            catch (const CException&)
            {
            }
        }
        for (int i = 0; i < element->GetChildCount(); ++i)
        {
            const CXMLElement* child = element->GetChild(i);
            Check(element->FindChild(child->GetName().GetString()) != nullptr);
            pending.push_back(child);
        }
    }
}

class CThrowingCallbacks : public CXMLFile::IXMLFileParserCallbacks
{
public:
    explicit CThrowingCallbacks(int events) : m_nLeft(events) {}
    void StartElement(const char*, const char** attributes) override
    {
        for (const char** a = attributes; *a; a += 2)
            Check(a[1] != nullptr);
        Count();
    }
    void EndElement(const char*) override { Count(); }
    void CharacterData(const char*, int length) override
    {
        Check(length >= 0);
        Count();
    }

private:
    void Count()
    {
        Check(m_nLeft >= 0); // nothing is reported after the throw
        if (m_nLeft-- == 0)
            throw CException("stop after %d", 0);
    }
    int m_nLeft;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks a chunk size (small ones split tokens across XML_Parse calls) and the
    // event that throws; the document follows.
    const int chunk = data[0] & 1 ? 1 + (data[0] >> 1) % 17 : CXMLFile::DEFAULT_CHUNK_SIZE;
    std::vector<char> document(data + 1, data + size);

    CXMLFile xml;
    xml.SetChunkSize(chunk);
    {
        CMemoryFile file(document.data(), static_cast<int>(document.size()));
        // A document with an error does not parse, says why and leaves no tree.
        const bool parsed = xml.Parse(file);
        Check(parsed == xml.GetError().IsEmpty());
        Check(parsed || !xml.GetRoot());
    }
    if (xml.GetRoot())
        Walk(xml.GetRoot());

    CThrowingCallbacks callbacks(data[0] >> 3);
    CMemoryFile file(document.data(), static_cast<int>(document.size()));
    try
    {
        xml.Parse(file, callbacks);
    }
    catch (const CException&)
    {
    }
    return 0;
}
