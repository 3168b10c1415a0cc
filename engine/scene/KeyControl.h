#pragma once
// Keys and the key interface of the key-table controllers. A key record is a separately allocated
// object owned by its table: a time, a flags word and the fields of its kind.

#include <cstdint>

namespace Engine
{

class CArchive;

namespace Scene
{

class IKey
{
public:
    // Bits of the flags word; the other bits are kept and saved as they are.
    enum : uint32_t
    {
        KEY_SELECTED = 0x01,
        KEY_IN_HANDLE_SELECTED = 0x20,
        KEY_OUT_HANDLE_SELECTED = 0x40,
    };

    virtual ~IKey() {}
    // Moves the flags word and the time (u32, f64); key kinds append their fields.
    virtual void Serialize(CArchive& archive);

    double m_fTime = 0.0;
    uint32_t m_nFlags = 0;
};

class IKeyControl
{
public:
    virtual ~IKeyControl() {}
    // Takes the key over, sorts, and answers the key's index (-1 when the table refused it).
    virtual int InsertKey(IKey* key) = 0;
    // Sorts the keys ascending by time.
    virtual void SortKeys() = 0;
};

} // namespace Scene
} // namespace Engine
