#pragma once
// The engine's text type: a copy-on-write, reference-counted string holding one pointer to its
// characters. A 16-byte header before the characters holds the reference count (-1 for the
// shared empty block), the length, the size class and the capacity. Blocks of up to 64
// characters come from four lock-protected pools per character type, longer ones from the heap,
// and strings built for the reflection registry live in a block arena.
// `CString` is the 8-bit form; `CWideString` holds 16-bit UCS-2 units for text shown on screen.

#include "platform/kernel/Kernel.h"
#include "platform/kernel/Types.h"

#include <cstdarg>
#include <cstddef>

namespace Engine
{

class CBlockArena;

// The block header. Words are signed 32-bit, in this order.
struct SStringHeader
{
    LONG m_nRefs;      // holders of the block; -1 for the shared empty block
    LONG m_nLength;    // characters, terminator excluded
    LONG m_nSizeClass; // 16, 24, 32 or 64 pooled; -1 inside an arena; else the heap capacity
    LONG m_nCapacity;  // characters, terminator excluded
};
static_assert(sizeof(SStringHeader) == 16, "the header is four 32-bit words");

// The shared empty block of each character type: count -1, length 0, capacity 0, a zero character.
struct SEmptyStringBlock
{
    SStringHeader m_Header;
    char16_t m_Zero[2];
};
extern SEmptyStringBlock g_EmptyStringBlock;
extern SEmptyStringBlock g_EmptyWideStringBlock;

// Size classes with a meaning beyond a capacity.
enum : LONG
{
    STRING_SIZE_CLASS_ARENA = -1,
};

// Character routines of the 8-bit string.
struct CStringFunctions
{
    typedef char CharType;
    static size_t Length(const char* text);
    static int ToLower(int ch);
    static int ToUpper(int ch);
};

// Character routines of the 16-bit string.
struct CWideStringFunctions
{
    typedef char16_t CharType;
    static size_t Length(const char16_t* text);
    static int ToLower(int ch);
    static int ToUpper(int ch);
};

template <class T, class F>
class CStringBase
{
public:
    typedef T CharType;

    // The shared empty string.
    CStringBase() : m_pData(EmptyData()) {}
    // A copy of a zero-terminated text; null or "" give the shared empty string.
    CStringBase(const T* text);
    // The first `count` characters of `text`; a null text or one starting with 0 gives the shared empty string.
    CStringBase(int count, const T* text);
    // A string of one character; character 0 gives the shared empty string.
    explicit CStringBase(T ch);
    // Shares the other's block.
    CStringBase(const CStringBase& other) : m_pData(other.m_pData) { AddRef(); }
    ~CStringBase() { Release(); }

    CStringBase& operator=(const CStringBase& other) { Assign(other); return *this; }
    CStringBase& operator=(const T* text) { AssignText(text); return *this; }

    // The shared empty string object.
    static const CStringBase& GetEmpty();
    // Releases the block and points at the shared empty block.
    void Empty();

    // The characters, or null for the shared empty block.
    const T* GetStringOrNull() const { return IsNil() ? nullptr : m_pData; }
    // The characters; "" for the shared empty block. Never null.
    const T* GetString() const { return m_pData; }
    // Pointer to the character at `index`, or to a zero character for the shared empty block.
    const T* GetBufferAt(int index) const;
    // True for the shared empty block (the engine's null string).
    bool IsNil() const { return Header()->m_nRefs < 0; }
    int GetLength() const { return Header()->m_nLength; }
    bool IsEmpty() const { return Header()->m_nLength == 0; }
    T operator[](int index) const { return m_pData[index]; }

    // Block details, for the code that accounts for memory and for tests.
    int GetCapacity() const { return Header()->m_nCapacity; }
    int GetSizeClass() const { return Header()->m_nSizeClass; }
    int GetRefCount() const { return Header()->m_nRefs; }

    // Assignment. A source that is the shared empty block is copied in as characters, so a
    // private unshared block stays private (with length 0).
    void Assign(const CStringBase& other);
    void AssignText(const T* text);
    void AssignChars(int count, const T* chars);
    // Makes room for `count` characters in an unshared block and returns it; the old contents are
    // not kept. SetLength then gives the number of characters actually written.
    T* PrepareBuffer(int count);
    // Cuts an unshared block to `length` characters (at most its capacity) and terminates it.
    void SetLength(int length);

    // Editing; each first gives the string a private copy of a shared block.
    void MakeUnique();
    void Append(int count, const T* chars);
    void AppendText(const T* text);
    // Inserts at `position` clamped to [0, length]; returns the new length.
    int Insert(int position, const CStringBase& other);
    // Removes `count` characters from `position`; the range lies within the string.
    void Delete(int position, int count);
    void MakeLower();
    void MakeUpper();

    CStringBase& operator+=(const CStringBase& other) { Append(other.GetLength(), other.m_pData); return *this; }
    CStringBase& operator+=(const T* text) { AppendText(text); return *this; }
    CStringBase& operator+=(T ch) { Append(1, &ch); return *this; }

    // New strings.
    CStringBase ConcatText(const T* text) const;
    CStringBase ConcatChar(T ch) const;
    static CStringBase Concat(const CStringBase& a, const CStringBase& b);
    CStringBase Mid(int first, int count) const;

    // Search and comparison.
    int Find(const T* text) const;
    int FindChar(T ch) const;
    // Two shared empty blocks are equal; the shared empty block and any private block are not.
    bool Equals(const CStringBase& other) const;
    // The shared empty block equals only a null text; a private block never equals null.
    bool EqualsText(const T* text) const;
    // -1, 0 or 1 by unsigned comparison; the shared empty block is below every text, "" included.
    int CompareText(const T* text) const;
    bool operator<(const CStringBase& other) const;
    bool operator==(const CStringBase& other) const { return Equals(other); }
    bool operator!=(const CStringBase& other) const { return !Equals(other); }

    // printf-style formatting into this string; returns the new length. An argument may be this
    // string's own text: the old block is kept until the output is complete. The wide string
    // formats the 8-bit text and takes it as UTF-8.
    int AssignFormatV(const char* format, va_list args) { return FormatInto(format, args); }
    int AssignFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    static CStringBase FormatV(const char* format, va_list args);
    static CStringBase Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // A copy inside an arena block; such a block is never freed on its own.
    CStringBase CopyToArena(CBlockArena& arena) const;

private:
    SStringHeader* Header() const
    {
        return reinterpret_cast<SStringHeader*>(reinterpret_cast<char*>(m_pData) - sizeof(SStringHeader));
    }
    static T* EmptyData()
    {
        return reinterpret_cast<T*>(sizeof(T) == 1 ? g_EmptyStringBlock.m_Zero : g_EmptyWideStringBlock.m_Zero);
    }
    void AddRef();
    void Release();

    // A new block (count 1) for `length` characters with at least `capacity` room (negative: the length).
    static T* AllocBuffer(int capacity, int length);
    static void FreeBlock(T* data);
    static CStringBase ConcatBuffers(int count1, const T* text1, int count2, const T* text2);
    // The formatter behind the four formatting calls.
    int FormatInto(const char* format, va_list args);
    // Takes ownership of a block that already counts this holder.
    static CStringBase Adopt(T* data);
    // Points at a block that already counts this holder, releasing the old one.
    void Take(T* data);

    T* m_pData;
};

template <class T, class F>
inline void CStringBase<T, F>::AddRef()
{
    SStringHeader* header = Header();
    if (header->m_nRefs >= 0)
        InterlockedIncrement(&header->m_nRefs);
}

template <class T, class F>
inline void CStringBase<T, F>::Release()
{
    SStringHeader* header = Header();
    // A sole holder frees without an interlocked step: no other thread can reach the block.
    LONG refs = __atomic_load_n(&header->m_nRefs, __ATOMIC_ACQUIRE);
    if (refs == 1 || (refs > 1 && InterlockedDecrement(&header->m_nRefs) == 0))
        FreeBlock(m_pData);
}

typedef CStringBase<char, CStringFunctions> CString;
typedef CStringBase<char16_t, CWideStringFunctions> CWideString;

template <class T, class F>
inline CStringBase<T, F> operator+(const CStringBase<T, F>& a, const CStringBase<T, F>& b)
{
    return CStringBase<T, F>::Concat(a, b);
}

// UTF-8 conversions of the engine's own: each 16-bit unit is encoded on its own (a surrogate
// becomes a three-byte sequence), four-byte sequences are cut to 16 bits, stray bytes stand for
// themselves. Empty inputs give the shared empty strings.
CString WideToUTF8(const CWideString& wide);
CWideString UTF8ToWide(const char* text);

template <>
int CString::FormatInto(const char* format, va_list args);
template <>
int CWideString::FormatInto(const char* format, va_list args);

extern template class CStringBase<char, CStringFunctions>;
extern template class CStringBase<char16_t, CWideStringFunctions>;

} // namespace Engine
