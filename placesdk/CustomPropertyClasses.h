#pragma once
// The value classes of the place-specific custom property types: what an "enum", "flags", "link",
// "place file", "place layer", "place scene", "place scene interval" or "place object" value holds.
// All but the link are declared to the reflection registry (CustomPropertyReflection.h) with
// their text forms; two values compare equal field by field. The link never compares equal to
// anything, itself included, and has no text form.

#include "engine/core/String.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK
{

// The position of the selected item among the items the declaration names.
class CPlaceCustomPropertyEnum
{
public:
    static void RegisterValueType(const char* declaredName);
    bool operator==(const CPlaceCustomPropertyEnum& other) const { return m_nIndex == other.m_nIndex; }

    int32_t m_nIndex = 0;
};

// One bit per declared flag.
class CPlaceCustomPropertyFlags
{
public:
    static void RegisterValueType(const char* declaredName);
    bool operator==(const CPlaceCustomPropertyFlags& other) const { return m_nBits == other.m_nBits; }

    uint32_t m_nBits = 0;
};

// Identifiers of linked elements: one (-1 when unset) and a list.
class CPlaceCustomPropertyLink
{
public:
    int32_t m_nID = -1;
    std::vector<int32_t> m_IDs;
};

class CPlaceCustomPropertyFile
{
public:
    static void RegisterValueType(const char* declaredName);
    bool operator==(const CPlaceCustomPropertyFile& other) const { return m_FileName == other.m_FileName; }

    Engine::CString m_FileName;
};

class CPlaceCustomPropertyLayer
{
public:
    static void RegisterValueType(const char* declaredName);
    bool operator==(const CPlaceCustomPropertyLayer& other) const
    {
        return m_FileName == other.m_FileName && m_LayerName == other.m_LayerName;
    }

    Engine::CString m_FileName;
    Engine::CString m_LayerName;
};

class CPlaceCustomPropertyScene
{
public:
    static void RegisterValueType(const char* declaredName);
    bool operator==(const CPlaceCustomPropertyScene& other) const
    {
        return m_FileName == other.m_FileName && m_SceneName == other.m_SceneName;
    }

    Engine::CString m_FileName;
    Engine::CString m_SceneName;
};

class CPlaceCustomPropertySceneInterval
{
public:
    static void RegisterValueType(const char* declaredName);
    bool operator==(const CPlaceCustomPropertySceneInterval& other) const
    {
        return m_FileName == other.m_FileName && m_SceneName == other.m_SceneName &&
               m_IntervalName == other.m_IntervalName;
    }

    Engine::CString m_FileName;
    Engine::CString m_SceneName;
    Engine::CString m_IntervalName;
};

// An object of a layer of a place file: the path of names inside the layer, outermost first.
class CPlaceCustomPropertyObject
{
public:
    static void RegisterValueType(const char* declaredName);
    bool operator==(const CPlaceCustomPropertyObject& other) const
    {
        return m_FileName == other.m_FileName && m_LayerName == other.m_LayerName && m_ObjectNames == other.m_ObjectNames;
    }

    Engine::CString m_FileName;
    Engine::CString m_LayerName;
    std::vector<Engine::CString> m_ObjectNames;
};

} // namespace PlaceSDK
