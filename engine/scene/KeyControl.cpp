#include "engine/scene/KeyControl.h"

#include "engine/core/Archive.h"

namespace Engine
{
namespace Scene
{

// Flags word, then time, in the same order for writing and reading: 4 + 8 bytes.
void IKey::Serialize(CArchive& archive)
{
    if (archive.IsStoring())
    {
        archive.WriteDWord(m_nFlags);
        archive.WriteDouble(m_fTime);
        return;
    }
    m_nFlags = archive.ReadDWord();
    m_fTime = archive.ReadDouble();
}

} // namespace Scene
} // namespace Engine
