/*
 * Keeps a document's custom property declarations and reads and writes them as the declaration
 * chunk. Each name maps to a type object, item text and an identifier. Every lookup goes through
 * one finder that throws for an undeclared name, and values are built from the type in the table's
 * arena. Loading also fills a separate map from the identifiers stored in the file to names, which
 * is how value chunks find their declarations.
 */
#include "placesdk/CustomDocProperty.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "placesdk/PlaceException.h"
#include "placesdk/PlaceFormat.h"

namespace PlaceSDK
{

using Engine::CException;
using Engine::CString;

// Shared by every lookup below, so each of them throws the same "Can't find setting" exception for
// an undeclared name.
const CPlaceCustomPropertiesDescFactory::SDeclaration& CPlaceCustomPropertiesDescFactory::Get(const CString& name) const
{
    auto found = m_Declarations.find(name);
    if (found == m_Declarations.end())
        throw CException("Can't find setting named '%s'", name.GetString());
    return found->second;
}

void CPlaceCustomPropertiesDescFactory::AddSettingDesc(const CString& name, IPlaceCustomPropertyType* type)
{
    if (m_Declarations.count(name))
        throw CException("Setting named '%s' has been already added", name.GetString());
    SDeclaration& declaration = m_Declarations[name];
    declaration.m_pType = type;
    // The counter starts at 1, and the empty name takes 0 without advancing it: declaring "a", ""
    // and "b" in that order gives 1, 0 and 2.
    declaration.m_nID = name.IsEmpty() ? 0 : m_nNextID++;
}

IPlaceCustomPropertyType* CPlaceCustomPropertiesDescFactory::GetSettingType(const CString& name) const
{
    return Get(name).m_pType;
}

const CString& CPlaceCustomPropertiesDescFactory::GetSettingEnumNames(const CString& name) const
{
    return Get(name).m_EnumNames;
}

void CPlaceCustomPropertiesDescFactory::SetSettingEnumNames(const CString& name, const CString& text)
{
    const_cast<SDeclaration&>(Get(name)).m_EnumNames = text;
}

const CString& CPlaceCustomPropertiesDescFactory::FindSettingName(const CString& name) const
{
    Get(name);
    // Get only checks that the name exists; the returned reference is the map's own key, valid
    // while the declaration stays.
    return m_Declarations.find(name)->first;
}

uint32_t CPlaceCustomPropertiesDescFactory::GetSettingID(const CString& name) const
{
    return Get(name).m_nID;
}

IPlaceCustomPropertyValue* CPlaceCustomPropertiesDescFactory::CreateSettingValue(const CString& name)
{
    Engine::IApplicationSettingValue* value = Get(name).m_pType->CreateValue(m_Arena, Engine::Reflection::CValue());
    return static_cast<IPlaceCustomPropertyValue*>(value);
}

void CPlaceCustomPropertiesDescFactory::MergeSettingDesc(const CPlaceCustomPropertiesDescFactory& other,
                                                         const CString& name)
{
    if (!HasSetting(name))
    {
        // The argument is evaluated first, so a name the other table lacks throws before anything
        // is added here.
        AddSettingDesc(name, other.GetSettingType(name));
        SetSettingEnumNames(name, other.GetSettingEnumNames(name));
        return;
    }
    const CString& mine = GetSettingEnumNames(name);
    const CString& theirs = other.GetSettingEnumNames(name);
    // Item texts are compared before types, so a declaration differing in both reports the
    // item-text exception.
    if (mine != theirs)
        throw CException("Property enum names are different: '%s' and '%s' for property '%s'", mine.GetString(),
                         theirs.GetString(), name.GetString());
    if (GetSettingType(name) != other.GetSettingType(name))
        throw CException("Property types are different for property '%s'", name.GetString());
}

CCustomDocProperty::CCustomDocProperty()
{
    InitPropertyTypeTable();
}

CCustomDocProperty::~CCustomDocProperty() = default;

const CString* CCustomDocProperty::FindNameByID(uint32_t id) const
{
    auto found = m_NamesByID.find(id);
    return found == m_NamesByID.end() ? nullptr : &found->second;
}

namespace
{
// Only enum and flags declarations carry item text in the chunk, for writing and reading alike,
// which keeps the two in step.
bool HasItemText(int code)
{
    return code == PROPERTY_ENUM || code == PROPERTY_FLAGS;
}
} // namespace

void CCustomDocProperty::Serialize(Engine::CArchive& archive)
{
    if (archive.IsStoring())
    {
        archive.BeginChunk(DECLARATION_CHUNK_ID, DECLARATION_CHUNK_VERSION);
        const auto& declarations = m_Factory.GetDeclarations();
        archive.WriteDWord(static_cast<uint32_t>(declarations.size()));
        // Entries go out in the map's name order as identifier, name, type code, then item text
        // where the code has one.
        for (const auto& entry : declarations)
        {
            const int code = entry.second.m_pType->GetCode();
            archive.WriteDWord(entry.second.m_nID);
            archive.WriteString(entry.first);
            archive.WriteDWord(static_cast<uint32_t>(code));
            if (HasItemText(code))
                archive.WriteString(entry.second.m_EnumNames);
        }
        archive.EndChunk();
        return;
    }

    Engine::CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    if (header.m_nID != DECLARATION_CHUNK_ID)
        ThrowUnexpectedChunk(archive, header.m_nID, DECLARATION_CHUNK_ID);
    // A count with the top bit set becomes negative and reads no entries.
    const int32_t count = static_cast<int32_t>(archive.ReadDWord());
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t id = archive.ReadDWord();
        CString name;
        archive.ReadString(name);
        const int code = static_cast<int>(archive.ReadDWord());
        // The table gives the name a counter identifier of its own; the identifier from the file
        // is kept only in this map, and a repeated one maps to the later name.
        m_NamesByID[id] = name;
        IPlaceCustomPropertyType* type = FindPropertyTypeByCode(code);
        if (!type)
            throw CPlaceException(CString::Format(
                "PlaceSDK::CCustomDocProperty::Serialize() : FAILED : Unknown type %d of property '%s'", code,
                name.GetString()));
        // Declarations already present stay, so reading into a non-empty set throws on any name
        // both contain.
        m_Factory.AddSettingDesc(name, type);
        if (HasItemText(code))
        {
            CString items;
            archive.ReadString(items);
            m_Factory.SetSettingEnumNames(name, items);
        }
    }
}

} // namespace PlaceSDK
