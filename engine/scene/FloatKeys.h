#pragma once
// The key records of the float and bool key-table controllers, each with its file form.

#include "engine/scene/KeyControl.h"

namespace Engine
{
namespace Scene
{

// A key of the step, linear and constant float controllers: 16 bytes in a file.
class ILinFloatKey : public IKey
{
public:
    static constexpr uint32_t FILE_SIZE = 16;
    void Serialize(CArchive& archive) override;

    float m_fValue = 0.0f;
};

// A key of the bool controller: 0.0 false, 1.0 true when set through the controller, but any
// float is kept. 16 bytes in a file.
class IBoolFloatKey : public IKey
{
public:
    static constexpr uint32_t FILE_SIZE = 16;
    void Serialize(CArchive& archive) override;

    float m_fValue = 0.0f;
};

// A key of the Bezier controller: value, tangents, handle lengths (fractions of the neighbouring
// segments) and handle types (1 straight towards the neighbour, 2 step after the key). 40 bytes
// in a file.
class IBezFloatKey : public IKey
{
public:
    static constexpr uint32_t FILE_SIZE = 40;
    // The default handle length; not quite a third.
    static constexpr float DEFAULT_LENGTH = 0.3333f;
    enum : int32_t
    {
        HANDLE_FREE = 0,
        HANDLE_LINEAR = 1,
        HANDLE_STEP = 2,
    };
    void Serialize(CArchive& archive) override;

    float m_fInTangent = 0.0f;
    float m_fOutTangent = 0.0f;
    float m_fValue = 0.0f;
    float m_fInLength = DEFAULT_LENGTH;
    float m_fOutLength = DEFAULT_LENGTH;
    int32_t m_nInType = HANDLE_FREE;
    int32_t m_nOutType = HANDLE_FREE;
};

} // namespace Scene
} // namespace Engine
