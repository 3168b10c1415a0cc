#pragma once
// The custom property declarations of one document: which names exist, with which type (and, for
// "enum" and "flags", the item text), and the arena in which every value of the document lives.
// The declaration chunk (0xC0C0) stores them with identifiers that the value chunks (0xCDCD,
// CustomPropertyValues.h) refer to.

#include "engine/core/BlockArena.h"
#include "engine/core/String.h"
#include "placesdk/CustomPropertyTypes.h"

#include <cstdint>
#include <map>

namespace Engine
{
class CArchive;
}

namespace PlaceSDK
{

constexpr uint32_t DECLARATION_CHUNK_ID = 0xC0C0;
constexpr uint32_t DECLARATION_CHUNK_VERSION = 0x1002;

// The declaration table. Names are exact byte strings.
class CPlaceCustomPropertiesDescFactory
{
public:
    static constexpr size_t ARENA_BLOCK_SIZE = 8188;

    struct SDeclaration
    {
        IPlaceCustomPropertyType* m_pType = nullptr;
        Engine::CString m_EnumNames;
        // The identifier value chunks refer to; distinct per declaration, 0 for the empty name.
        uint32_t m_nID = 0;
    };
    typedef std::map<Engine::CString, SDeclaration> CDeclarations;

    CPlaceCustomPropertiesDescFactory() : m_Arena(ARENA_BLOCK_SIZE) {}
    CPlaceCustomPropertiesDescFactory(const CPlaceCustomPropertiesDescFactory&) = delete;
    CPlaceCustomPropertiesDescFactory& operator=(const CPlaceCustomPropertiesDescFactory&) = delete;

    // Declares the name with an empty item text; a declared name throws Engine::CException
    // "Setting named '%s' has been already added".
    void AddSettingDesc(const Engine::CString& name, IPlaceCustomPropertyType* type);
    // These throw Engine::CException "Can't find setting named '%s'" for an undeclared name.
    IPlaceCustomPropertyType* GetSettingType(const Engine::CString& name) const;
    const Engine::CString& GetSettingEnumNames(const Engine::CString& name) const;
    void SetSettingEnumNames(const Engine::CString& name, const Engine::CString& text);
    const Engine::CString& FindSettingName(const Engine::CString& name) const;
    uint32_t GetSettingID(const Engine::CString& name) const;
    bool HasSetting(const Engine::CString& name) const { return m_Declarations.count(name) != 0; }
    // A new value of the declared type with the default contents, in this table's arena (an
    // undeclared name throws as above).
    IPlaceCustomPropertyValue* CreateSettingValue(const Engine::CString& name);
    // Takes the declaration of the name over from another table: added with its type and item
    // text when this table lacks it; otherwise the item texts must match byte for byte (else
    // "Property enum names are different: '%s' and '%s' for property '%s'", this table's text
    // first) and the types must be the same (else "Property types are different for property
    // '%s'"). A name the other table lacks throws "Can't find setting named '%s'".
    void MergeSettingDesc(const CPlaceCustomPropertiesDescFactory& other, const Engine::CString& name);

    const CDeclarations& GetDeclarations() const { return m_Declarations; }
    Engine::CBlockArena& GetArena() { return m_Arena; }
    // Forgets every declaration (the arena keeps its blocks); identifiers count from 1 again. The
    // values made from them must be gone.
    void Clear()
    {
        m_Declarations.clear();
        m_nNextID = 1;
    }

private:
    const SDeclaration& Get(const Engine::CString& name) const;

    Engine::CBlockArena m_Arena;
    CDeclarations m_Declarations;
    uint32_t m_nNextID = 1;
};

// A document's declaration set.
class CCustomDocProperty
{
public:
    // Empty; gives the fourteen type objects their codes and names.
    CCustomDocProperty();
    virtual ~CCustomDocProperty();
    CCustomDocProperty(const CCustomDocProperty&) = delete;
    CCustomDocProperty& operator=(const CCustomDocProperty&) = delete;

    // Writes the declaration chunk (archive in store mode) or reads it. Reading throws
    // PlaceSDK::CPlaceException (no text) for another chunk id and for a type code outside 0..13
    // (naming the code and the property), and "Setting named '%s' has been already added" for a
    // name declared twice (the declarations before it stay).
    void Serialize(Engine::CArchive& archive);

    // The name the identifier of a value chunk stands for, or null.
    const Engine::CString* FindNameByID(uint32_t id) const;
    // No declarations (every value of the document must be gone).
    void Clear()
    {
        m_NamesByID.clear();
        m_Factory.Clear();
    }

    CPlaceCustomPropertiesDescFactory& GetFactory() { return m_Factory; }
    const CPlaceCustomPropertiesDescFactory& GetFactory() const { return m_Factory; }

private:
    std::map<uint32_t, Engine::CString> m_NamesByID;
    CPlaceCustomPropertiesDescFactory m_Factory;
};

} // namespace PlaceSDK
