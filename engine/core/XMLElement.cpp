/*
 * Converts attribute text to typed values, looks attributes and children up by name, and owns the
 * element tree. Each Get...Value form calls its TryGet...Value form and turns a false into
 * CException. FindAttributeSafe and FindChildSafe do the same over FindAttribute and FindChild.
 * Children are held through unique_ptr, and the destructor flattens the tree instead of recursing
 * into it.
 */
#include "engine/core/XMLElement.h"

#include "engine/core/Exception.h"

#include "platform/kernel/Runtime.h"

#include <climits>
#include <cstdlib>

namespace Engine
{

namespace
{
const char* const TRUE_TEXTS[] = {"yes", "on", "1", "true"};
const char* const FALSE_TEXTS[] = {"no", "off", "0", "false"};
} // namespace

bool CXMLAttr::TryGetIntValue(int& value) const
{
    if (m_Value.IsEmpty())
        return false;
    const char* text = m_Value.GetString();
    char* end = nullptr;
    long parsed = strtol(text, &end, 10);
    // Rejects text with no digits or with anything after the number, such as "12px". Leading
    // whitespace is still skipped by strtol.
    if (end == text || *end != 0)
        return false;
    // long is wider than int here; saturate as a 32-bit strtol would.
    value = parsed > INT_MAX ? INT_MAX : parsed < INT_MIN ? INT_MIN : static_cast<int>(parsed);
    return true;
}

bool CXMLAttr::TryGetDoubleValue(double& value) const
{
    if (m_Value.IsEmpty())
        return false;
    const char* text = m_Value.GetString();
    char* end = nullptr;
    double parsed = strtod(text, &end);
    // Same rule as for ints, so "1.5e3" passes and "1.5f" fails. strtod also accepts forms such as
    // "inf" and hexadecimal.
    if (end == text || *end != 0)
        return false;
    value = parsed;
    return true;
}

bool CXMLAttr::TryGetFloatValue(float& value) const
{
    double parsed;
    if (!TryGetDoubleValue(parsed))
        return false;
    value = static_cast<float>(parsed);
    return true;
}

bool CXMLAttr::TryGetBoolValue(bool& value) const
{
    if (m_Value.IsEmpty())
        return false;
    // The two lists share no text, so at most one loop can match.
    for (const char* text : TRUE_TEXTS)
    {
        if (_stricmp(m_Value.GetString(), text) == 0)
        {
            value = true;
            return true;
        }
    }
    for (const char* text : FALSE_TEXTS)
    {
        if (_stricmp(m_Value.GetString(), text) == 0)
        {
            value = false;
            return true;
        }
    }
    return false;
}

int CXMLAttr::GetIntValue() const
{
    int value = 0;
    if (!TryGetIntValue(value))
        throw CException("CXMLAttr : GetIntValue() : FAILED : Can't parse '%s' as int value", m_Value.GetStringOrNull());
    return value;
}

float CXMLAttr::GetFloatValue() const
{
    float value = 0.0f;
    if (!TryGetFloatValue(value))
        throw CException("CXMLAttr : GetFloatValue() : FAILED : Can't parse '%s' as float value", m_Value.GetStringOrNull());
    return value;
}

double CXMLAttr::GetDoubleValue() const
{
    double value = 0.0;
    if (!TryGetDoubleValue(value))
        throw CException("CXMLAttr : GetDoubleValue() : FAILED : Can't parse '%s' as double value", m_Value.GetStringOrNull());
    return value;
}

bool CXMLAttr::GetBoolValue() const
{
    bool value = false;
    if (!TryGetBoolValue(value))
        throw CException("CXMLAttr : GetBoolValue() : FAILED : Can't parse '%s' as bool value", m_Value.GetStringOrNull());
    return value;
}

int CXMLAttrList::FindAttribute(const char* name) const
{
    for (size_t i = 0; i < m_Attributes.size(); ++i)
    {
        if (m_Attributes[i].GetName().EqualsText(name))
            return static_cast<int>(i);
    }
    return -1;
}

int CXMLAttrList::FindAttributeSafe(const char* name) const
{
    int index = FindAttribute(name);
    // The null check keeps a null name out of the format arguments.
    if (index < 0)
        throw CException("CXMLAttrList : FAILED : Can't find attribute '%s'", name ? name : "");
    return index;
}

const CString& CXMLAttrList::GetValue(const char* name) const
{
    int index = FindAttribute(name);
    // Returns a reference to the shared empty string rather than to a temporary, so the result
    // stays valid after the call.
    return index < 0 ? CString::GetEmpty() : m_Attributes[static_cast<size_t>(index)].GetValue();
}

CXMLElement::CXMLElement()
{
}

CXMLElement::~CXMLElement()
{
    // Moves the children out, then takes one element at a time and moves its children onto the
    // pending list before it is destroyed. Every element is therefore destroyed with no children,
    // so stack depth stays constant however deep the tree.
    std::vector<std::unique_ptr<CXMLElement>> pending = std::move(m_Children);
    while (!pending.empty())
    {
        std::unique_ptr<CXMLElement> element = std::move(pending.back());
        pending.pop_back();
        for (std::unique_ptr<CXMLElement>& child : element->m_Children)
            pending.push_back(std::move(child));
        // Only moved-from null pointers remain, so the element's own destructor sees an empty
        // vector.
        element->m_Children.clear();
    }
}

void CXMLElement::AddChild(CXMLElement* child)
{
    // Reserves only for the first child; after that the vector grows on its own.
    if (m_Children.capacity() == 0)
        m_Children.reserve(INITIAL_CHILD_CAPACITY);
    m_Children.emplace_back(child);
}

CXMLElement* CXMLElement::FindChild(const char* name, const CXMLElement* after) const
{
    size_t first = 0;
    // If `after` is not found, first stays 0 and the search starts from the first child.
    if (after)
    {
        for (size_t i = 0; i < m_Children.size(); ++i)
        {
            if (m_Children[i].get() == after)
            {
                first = i + 1;
                break;
            }
        }
    }
    for (size_t i = first; i < m_Children.size(); ++i)
    {
        // Comparison is case-sensitive, and the first match in child order is returned.
        if (m_Children[i]->GetName().EqualsText(name))
            return m_Children[i].get();
    }
    return nullptr;
}

CXMLElement* CXMLElement::FindChildSafe(const char* name, const CXMLElement* after) const
{
    CXMLElement* child = FindChild(name, after);
    if (!child)
        throw CException("CXMLElement : FindChildSafe(...) : FAILED : Can't find child '%s'", name ? name : "");
    return child;
}

} // namespace Engine
