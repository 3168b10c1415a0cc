#pragma once
// Custom attributes: small records attached to type, constructor, method and property infos and
// found by their exact run-time class. A provider searches its own list first, then the
// providers it inherits from (the bases of a type, the matching members of those bases), depth
// first, so the nearest declaration along the first base chain wins.

#include "engine/reflection/Forward.h"

#include <typeinfo>
#include <vector>

namespace Engine
{
namespace Reflection
{

class CCustomAttribute
{
public:
    virtual ~CCustomAttribute();
};

class CCustomAttributeProvider
{
public:
    CCustomAttributeProvider() {}
    CCustomAttributeProvider(const CCustomAttributeProvider&) = delete;
    CCustomAttributeProvider& operator=(const CCustomAttributeProvider&) = delete;
    virtual ~CCustomAttributeProvider();

    // Appends the providers this one inherits attributes from, in order.
    virtual void GetBaseProviders(std::vector<const CCustomAttributeProvider*>& providers) const = 0;

    // Appends an attribute (not copied, no check for duplicates). Attributes live in the
    // registry's arena.
    void AddAttribute(CCustomAttribute* attribute) { m_Attributes.push_back(attribute); }
    const std::vector<CCustomAttribute*>& GetAttributes() const { return m_Attributes; }

    // The first attribute whose run-time class is exactly A (a class derived from A does not
    // count), searched here and then along the base providers; null when there is none. The bases
    // are searched whatever `inherit` says.
    template <class A>
    A* GetCustomAttribute(bool inherit = true) const
    {
        (void)inherit;
        return static_cast<A*>(FindAttribute(typeid(A)));
    }

private:
    CCustomAttribute* FindAttribute(const std::type_info& type) const;

    std::vector<CCustomAttribute*> m_Attributes;
};

} // namespace Reflection
} // namespace Engine
