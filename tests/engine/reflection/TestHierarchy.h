#pragma once
// A small class hierarchy declared through the same declarative form the engine's subsystems use:
// a counted base, two derived classes and an interface, with constructors, properties (const and
// non-const getters) and attributes. The registration pass of the test program runs it.

#include "engine/core/GeometryTypes.h"
#include "engine/core/Referenced.h"
#include "engine/reflection/Reflection.h"

#include <string>
#include <vector>

namespace ReflectionTest
{

// The argument type of "pTarget" constructors; like the engine's animatable target it is never
// declared itself.
class ITarget
{
public:
    virtual ~ITarget() {}
    int m_nId = 0;
};

// An interface without virtual functions: up-casts only.
class IShape
{
public:
    int m_nSides = 4;
};

class CBase : public Engine::CReferenced
{
public:
    CBase() { ++s_nLive; }
    explicit CBase(ITarget* target) : m_pTarget(target) { ++s_nLive; }
    CBase(const CBase& other) : Engine::CReferenced(other), m_fWidth(other.m_fWidth), m_bVisible(other.m_bVisible)
    {
        ++s_nLive;
    }
    ~CBase() override { --s_nLive; }

    float GetWidth() const { return m_fWidth; }
    void SetWidth(float width) { m_fWidth = width; }
    bool GetVisible() { return m_bVisible; }
    void SetVisible(bool visible) { m_bVisible = visible; }

    ITarget* m_pTarget = nullptr;
    float m_fWidth = 1.0f;
    bool m_bVisible = true;
    static inline int s_nLive = 0;
};

class CDerivedA : public CBase, public IShape
{
public:
    CDerivedA() {}
    explicit CDerivedA(ITarget* target) : CBase(target) {}

    const Engine::Geometry::CVector2& GetPosition() const { return m_Position; }
    void SetPosition(const Engine::Geometry::CVector2& position) { m_Position = position; }

    Engine::Geometry::CVector2 m_Position;
};

class CDerivedB : public CBase
{
public:
    explicit CDerivedB(ITarget* target) : CBase(target) {}
    explicit CDerivedB(CBase* owner) : m_pOwner(owner) {}

    CBase* m_pOwner = nullptr;
    // Set by the creator of the second "pTarget" constructor only.
    bool m_bMadeBySecondConstructor = false;
};

// Attributes: a style, a style subclass (which a search for the style must not match), a mark.
class CStyleAttribute : public Engine::Reflection::CCustomAttribute
{
public:
    explicit CStyleAttribute(unsigned style) : m_nStyle(style) {}
    unsigned m_nStyle;
};

class CSpecialStyleAttribute : public CStyleAttribute
{
public:
    explicit CSpecialStyleAttribute(unsigned style) : CStyleAttribute(style) {}
};

class CMarkAttribute : public Engine::Reflection::CCustomAttribute
{
public:
    explicit CMarkAttribute(const char* mark) : m_Mark(mark) {}
    std::string m_Mark;
};

// Declares the hierarchy, derived classes before their base.
void RegisterTestHierarchy();

// Markers appended by the test program's registration functions, in the order they ran.
std::vector<std::string>& RegistrationLog();

} // namespace ReflectionTest
