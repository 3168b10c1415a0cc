#pragma once
// The read-only element tree that `CXMLFile` builds: elements with their name, attributes in
// document order, children and text (UTF-8, as Expat delivers it). Readers look attributes up by
// name and convert them with typed getters; the throwing getters raise CException with the value
// they could not parse.

#include "engine/core/String.h"

#include <memory>
#include <vector>

namespace Engine
{

class CXMLAttr
{
public:
    CXMLAttr() {}
    CXMLAttr(const CString& name, const CString& value) : m_Name(name), m_Value(value) {}

    const CString& GetName() const { return m_Name; }
    const CString& GetValue() const { return m_Value; }

    // Non-empty text that strtol (base 10) consumes completely; out of int range it saturates.
    bool TryGetIntValue(int& value) const;
    // Non-empty text that strtod consumes completely.
    bool TryGetFloatValue(float& value) const;
    bool TryGetDoubleValue(double& value) const;
    // "yes", "on", "1", "true" / "no", "off", "0", "false", in any case.
    bool TryGetBoolValue(bool& value) const;

    // As the Try forms; CException "CXMLAttr : Get...Value() : FAILED : Can't parse '%s' as ... value".
    int GetIntValue() const;
    float GetFloatValue() const;
    double GetDoubleValue() const;
    bool GetBoolValue() const;

private:
    CString m_Name;
    CString m_Value;
};

class CXMLAttrList
{
public:
    int GetCount() const { return static_cast<int>(m_Attributes.size()); }
    const CXMLAttr& GetAt(int index) const { return m_Attributes[static_cast<size_t>(index)]; }
    const CXMLAttr& operator[](int index) const { return GetAt(index); }
    void Add(const CXMLAttr& attribute) { m_Attributes.push_back(attribute); }

    // Names compare case-sensitively; the first attribute of a name wins. -1 when absent.
    int FindAttribute(const char* name) const;
    // Throws CException "CXMLAttrList : FAILED : Can't find attribute '%s'" when absent.
    int FindAttributeSafe(const char* name) const;
    // The value, or the shared empty string when absent.
    const CString& GetValue(const char* name) const;

private:
    std::vector<CXMLAttr> m_Attributes;
};

class CXMLElement
{
public:
    static constexpr int INITIAL_CHILD_CAPACITY = 8;

    CXMLElement();
    // Destroys the whole subtree (without recursion, so deep documents cannot exhaust the stack).
    ~CXMLElement();
    CXMLElement(const CXMLElement&) = delete;
    CXMLElement& operator=(const CXMLElement&) = delete;

    const CString& GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name; }
    // Every piece of character data met while this was the innermost open element.
    const CString& GetText() const { return m_Text; }
    void AppendText(const char* text, int length) { m_Text.Append(length, text); }
    const CXMLAttrList& GetAttributes() const { return m_Attributes; }
    CXMLAttrList& GetAttributes() { return m_Attributes; }

    int GetChildCount() const { return static_cast<int>(m_Children.size()); }
    CXMLElement* GetChild(int index) const { return m_Children[static_cast<size_t>(index)].get(); }
    // Takes ownership.
    void AddChild(CXMLElement* child);

    // The first child named `name` (case-sensitive) after `after`; from the first child when
    // `after` is null or not a child of this element. Null when none follows.
    CXMLElement* FindChild(const char* name, const CXMLElement* after = nullptr) const;
    // As FindChild; throws CException "CXMLElement : FindChildSafe(...) : FAILED : Can't find child '%s'".
    CXMLElement* FindChildSafe(const char* name, const CXMLElement* after = nullptr) const;

private:
    std::vector<std::unique_ptr<CXMLElement>> m_Children;
    CXMLAttrList m_Attributes;
    CString m_Name;
    CString m_Text;
};

} // namespace Engine
