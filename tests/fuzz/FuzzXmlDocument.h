#pragma once
// The fuzz input read as an XML document: the root of its element tree, or null when the bytes
// hold no document. The tree owns its names and texts, so the input may go after the call.
#include "engine/core/MemoryFile.h"
#include "engine/core/XMLFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace FuzzXml
{
inline const Engine::CXMLElement* ParseDocument(Engine::CXMLFile& xml, const uint8_t* data, size_t size)
{
    std::vector<char> document(data, data + size);
    Engine::CMemoryFile file(document.data(), static_cast<int>(document.size()));
    xml.Parse(file);
    return xml.GetRoot();
}
} // namespace FuzzXml
