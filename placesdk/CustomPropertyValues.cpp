/*
 * Keeps the custom values of one document, layer or object in a settings container keyed by
 * declared names, and looks them up, adds them and moves them to and from an archive. Lookups and
 * additions go straight to the settings container, and each entry is cast to the value interface.
 * Storing and loading both go through the owning declarations, which translate between names and
 * numeric identifiers. Storing writes each value's identifier; loading turns each identifier back
 * into a name before adding the value, so the declarations must already hold those identifiers
 * when the values are read.
 */
#include "placesdk/CustomPropertyValues.h"

#include "engine/core/Archive.h"
#include "placesdk/PlaceException.h"

namespace PlaceSDK
{

using Engine::CString;

CCustomPropertyValues::CCustomPropertyValues(CCustomDocProperty* declarations)
    : m_Settings(&declarations->GetFactory()), m_pDeclarations(declarations)
{
}

CCustomPropertyValues::~CCustomPropertyValues()
{
    Clear();
}

IPlaceCustomPropertyValue* CCustomPropertyValues::GetSetting(const char* name) const
{
    return static_cast<IPlaceCustomPropertyValue*>(m_Settings.GetSetting(name));
}

IPlaceCustomPropertyValue* CCustomPropertyValues::FindSetting(const char* name) const
{
    return static_cast<IPlaceCustomPropertyValue*>(m_Settings.FindSetting(name));
}

IPlaceCustomPropertyValue* CCustomPropertyValues::AddSetting(const char* name)
{
    // A null name becomes the empty string before the CString is built.
    return static_cast<IPlaceCustomPropertyValue*>(m_Settings.AddSetting(CString(name ? name : "")));
}

void CCustomPropertyValues::Serialize(Engine::CArchive& archive)
{
    const CPlaceCustomPropertiesDescFactory& declarations = m_pDeclarations->GetFactory();
    if (archive.IsStoring())
    {
        archive.BeginChunk(VALUE_CHUNK_ID, VALUE_CHUNK_VERSION);
        // The count comes first so the reader knows how many identifier and value pairs follow.
        archive.WriteDWord(static_cast<uint32_t>(m_Settings.GetValues().size()));
        for (const auto& entry : m_Settings.GetValues())
        {
            // Each stored name is mapped through the declarations to its numeric identifier, which
            // the reader turns back into a name with FindNameByID.
            archive.WriteDWord(declarations.GetSettingID(declarations.FindSettingName(entry.first)));
            static_cast<IPlaceCustomPropertyValue*>(entry.second)->Serialize(archive);
        }
        archive.EndChunk();
        return;
    }

    Engine::CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    // Only the chunk id is checked; the chunk version in the header is not compared.
    if (header.m_nID != VALUE_CHUNK_ID)
        throw CPlaceException();
    // The count is taken as signed, so a stored 0xFFFFFFFF becomes -1 and the loop reads no
    // values.
    const int32_t count = static_cast<int32_t>(archive.ReadDWord());
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t id = archive.ReadDWord();
        const CString* name = m_pDeclarations->FindNameByID(id);
        if (!name)
            throw CPlaceException(CString::Format(
                "PlaceSDK::CCustomPropertyValues::Serialize() : FAILED : Undeclared property identifier %u", id));
        // AddSetting makes the value with the declared type's default contents, and the value then
        // reads its own data over them; values added in earlier turns stay if a later one throws.
        IPlaceCustomPropertyValue* value = static_cast<IPlaceCustomPropertyValue*>(m_Settings.AddSetting(*name));
        value->Serialize(archive);
    }
}

} // namespace PlaceSDK
