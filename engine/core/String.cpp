/*
 * Implements the reference-counted blocks behind the 8-bit and char16_t strings. Each string
 * points just past a header holding the reference count, length, size class and capacity, followed
 * by the characters and a terminator. A block comes from one of four fixed-size pools chosen by
 * capacity, from malloc above them, or from a caller's arena, or it is the shared empty block,
 * whose negative count is never changed. Edits write into a block only when it is not shared;
 * otherwise they move to a new block, and Take is the one place where a block is released.
 * Formatting runs on the 8-bit type, and the wide type converts its result from UTF-8.
 */
#include "engine/core/String.h"

#include "engine/core/BlockArena.h"
#include "engine/core/StringBlockPool.h"
#include "platform/kernel/Runtime.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <new>
#include <stdexcept>

namespace Engine
{

// A count of -1 means Take never decrements or frees these blocks; their zero length and capacity
// send every edit to a new block, and their zero characters serve as the terminator.
alignas(16) SEmptyStringBlock g_EmptyStringBlock = {{-1, 0, 0, 0}, {0, 0}};
alignas(16) SEmptyStringBlock g_EmptyWideStringBlock = {{-1, 0, 0, 0}, {0, 0}};

namespace
{

constexpr int POOL_COUNT = 4;
// The capacities the pools serve; for a pool block the size class equals the capacity, which is
// how FreeBlock finds its pool again.
constexpr LONG POOL_CAPACITIES[POOL_COUNT] = {16, 24, 32, 64};
// Block bytes: the header, the characters and the terminator, rounded to 4 bytes.
constexpr size_t POOL_BLOCK_BYTES_8[POOL_COUNT] = {36, 44, 52, 84};
constexpr size_t POOL_BLOCK_BYTES_16[POOL_COUNT] = {52, 68, 84, 148};
constexpr size_t POOL_BLOCKS_PER_CHUNK[POOL_COUNT] = {32, 16, 16, 16};
// Lengths are 32-bit; this keeps every size computation far from overflow.
constexpr LONG MAX_STRING_LENGTH = INT_MAX / 4;

struct SStringPools
{
    CStringBlockPool m_Pools[POOL_COUNT];
};

// Made on first use (static initialisers already use strings) and never destroyed, so strings
// released during process exit still find their pool.
template <class T>
CStringBlockPool* GetPools()
{
    if constexpr (sizeof(T) == 1)
    {
        static SStringPools* pools = new SStringPools{{
            {POOL_BLOCK_BYTES_8[0], POOL_BLOCKS_PER_CHUNK[0], true},
            {POOL_BLOCK_BYTES_8[1], POOL_BLOCKS_PER_CHUNK[1], true},
            {POOL_BLOCK_BYTES_8[2], POOL_BLOCKS_PER_CHUNK[2], true},
            {POOL_BLOCK_BYTES_8[3], POOL_BLOCKS_PER_CHUNK[3], true},
        }};
        return pools->m_Pools;
    }
    else
    {
        static SStringPools* pools = new SStringPools{{
            {POOL_BLOCK_BYTES_16[0], POOL_BLOCKS_PER_CHUNK[0], true},
            {POOL_BLOCK_BYTES_16[1], POOL_BLOCKS_PER_CHUNK[1], true},
            {POOL_BLOCK_BYTES_16[2], POOL_BLOCKS_PER_CHUNK[2], true},
            {POOL_BLOCK_BYTES_16[3], POOL_BLOCKS_PER_CHUNK[3], true},
        }};
        return pools->m_Pools;
    }
}

// Returns -1 for malloc'd size classes and for the arena marker, so those blocks never reach a
// pool.
int PoolIndexOfSizeClass(LONG sizeClass)
{
    for (int i = 0; i < POOL_COUNT; ++i)
        if (POOL_CAPACITIES[i] == sizeClass)
            return i;
    return -1;
}

// Stack room for formatting; longer outputs are formatted straight into a new block.
constexpr int FORMAT_SCRATCH_BYTES = 512;

// The capacity AllocBuffer gives for a wanted capacity.
int RoundCapacity(int wanted)
{
    // For example, wanted 20 gives 24 (the second pool), wanted 64 gives 64, and wanted 100 stays
    // 100 and is malloc'd at exactly that size.
    if (wanted <= 0)
        return 0;
    for (LONG capacity : POOL_CAPACITIES)
        if (wanted <= capacity)
            return capacity;
    return wanted;
}

void CheckLength(long long length)
{
    if (length > MAX_STRING_LENGTH)
        throw std::length_error("Engine::CStringBase : string too long");
}

template <class T>
SStringHeader* HeaderOf(T* data)
{
    // The string's pointer is the first character, so the header sits immediately before it.
    return reinterpret_cast<SStringHeader*>(reinterpret_cast<char*>(data) - sizeof(SStringHeader));
}

template <class T>
int CompareUnits(const T* a, const T* b)
{
    // Units are compared as unsigned, so an 8-bit character above 0x7F sorts after every ASCII
    // character.
    typedef std::make_unsigned_t<T> U;
    for (;; ++a, ++b)
    {
        U ua = static_cast<U>(*a), ub = static_cast<U>(*b);
        if (ua != ub)
            return ua < ub ? -1 : 1;
        if (ua == 0)
            return 0;
    }
}

} // namespace

// -------------------------------------------------------------------------------------------------
// Character routines

size_t CStringFunctions::Length(const char* text)
{
    return strlen(text);
}

int CStringFunctions::ToLower(int ch)
{
    // The cast keeps negative char values inside the range tolower accepts.
    return tolower(static_cast<unsigned char>(ch));
}

int CStringFunctions::ToUpper(int ch)
{
    return toupper(static_cast<unsigned char>(ch));
}

size_t CWideStringFunctions::Length(const char16_t* text)
{
    const char16_t* end = text;
    while (*end)
        ++end;
    return static_cast<size_t>(end - text);
}

int CWideStringFunctions::ToLower(int ch)
{
    wint_t lowered = towlower(static_cast<wint_t>(ch));
    // A mapping that needs more than 16 bits leaves the unit unchanged.
    return lowered <= 0xFFFF ? static_cast<int>(lowered) : ch;
}

int CWideStringFunctions::ToUpper(int ch)
{
    wint_t raised = towupper(static_cast<wint_t>(ch));
    return raised <= 0xFFFF ? static_cast<int>(raised) : ch;
}

// -------------------------------------------------------------------------------------------------
// Blocks

template <class T, class F>
T* CStringBase<T, F>::AllocBuffer(int capacity, int length)
{
    // A length of zero or less returns the shared empty block whatever the capacity, so callers
    // must not write into the result in that case.
    if (length <= 0)
        return EmptyData();
    if (capacity < length)
        capacity = length;
    CheckLength(capacity);

    SStringHeader* header;
    capacity = RoundCapacity(capacity);
    int pool = PoolIndexOfSizeClass(capacity);
    if (pool >= 0)
    {
        header = static_cast<SStringHeader*>(GetPools<T>()[pool].Allocate());
    }
    else
    {
        header = static_cast<SStringHeader*>(malloc(sizeof(SStringHeader) + (static_cast<size_t>(capacity) + 1) * sizeof(T)));
        if (!header)
            throw std::bad_alloc();
    }
    header->m_nRefs = 1;
    header->m_nLength = length;
    header->m_nSizeClass = capacity;
    header->m_nCapacity = capacity;
    T* data = reinterpret_cast<T*>(header + 1);
    // Only the terminator is written; the characters are the caller's to fill.
    data[length] = 0;
    return data;
}

template <class T, class F>
void CStringBase<T, F>::FreeBlock(T* data)
{
    SStringHeader* header = HeaderOf(data);
    LONG sizeClass = header->m_nSizeClass;
    // Arena memory is left for the arena itself to reclaim.
    if (sizeClass == STRING_SIZE_CLASS_ARENA)
        return;
    int pool = PoolIndexOfSizeClass(sizeClass);
    if (pool >= 0)
        GetPools<T>()[pool].Free(header);
    else
        free(header);
}

template <class T, class F>
CStringBase<T, F> CStringBase<T, F>::Adopt(T* data)
{
    // No count is added: the result takes over the single reference the new block already holds.
    CStringBase result;
    result.m_pData = data;
    return result;
}

template <class T, class F>
void CStringBase<T, F>::Take(T* data)
{
    T* old = m_pData;
    m_pData = data;
    if (old != data)
    {
        SStringHeader* header = HeaderOf(old);
        // The count is decremented only for non-negative counts, so the empty blocks survive every
        // release.
        if (header->m_nRefs >= 0 && InterlockedDecrement(&header->m_nRefs) == 0)
            FreeBlock(old);
    }
}

// -------------------------------------------------------------------------------------------------
// Construction

template <class T, class F>
CStringBase<T, F>::CStringBase(const T* text) : m_pData(EmptyData())
{
    // A null or empty text leaves the string on the shared empty block without allocating.
    if (text && text[0])
    {
        size_t length = F::Length(text);
        CheckLength(static_cast<long long>(length));
        m_pData = AllocBuffer(static_cast<int>(length), static_cast<int>(length));
        memcpy(m_pData, text, length * sizeof(T));
    }
}

template <class T, class F>
CStringBase<T, F>::CStringBase(int count, const T* text) : m_pData(EmptyData())
{
    if (text && text[0] && count > 0)
    {
        m_pData = AllocBuffer(count, count);
        memcpy(m_pData, text, static_cast<size_t>(count) * sizeof(T));
    }
}

template <class T, class F>
CStringBase<T, F>::CStringBase(T ch) : m_pData(EmptyData())
{
    if (ch)
    {
        m_pData = AllocBuffer(1, 1);
        m_pData[0] = ch;
    }
}

template <class T, class F>
const CStringBase<T, F>& CStringBase<T, F>::GetEmpty()
{
    static const CStringBase empty;
    return empty;
}

template <class T, class F>
void CStringBase<T, F>::Empty()
{
    Take(EmptyData());
}

template <class T, class F>
const T* CStringBase<T, F>::GetBufferAt(int index) const
{
    static const T zero = 0;
    // For a nil string the index is ignored and a static zero is returned.
    return IsNil() ? &zero : m_pData + index;
}

// -------------------------------------------------------------------------------------------------
// Assignment

template <class T, class F>
void CStringBase<T, F>::Assign(const CStringBase& other)
{
    if (m_pData == other.m_pData)
        return;
    if (other.IsNil())
    {
        // Assigning a nil string keeps a unique block at length 0, or otherwise falls back to the
        // shared empty block.
        AssignChars(0, other.m_pData);
        return;
    }
    // The new reference is counted before Take drops the old one.
    InterlockedIncrement(&other.Header()->m_nRefs);
    Take(other.m_pData);
}

template <class T, class F>
void CStringBase<T, F>::AssignText(const T* text)
{
    if (!text)
        AssignChars(0, nullptr);
    else
    {
        size_t length = F::Length(text);
        CheckLength(static_cast<long long>(length));
        AssignChars(static_cast<int>(length), text);
    }
}

template <class T, class F>
void CStringBase<T, F>::AssignChars(int count, const T* chars)
{
    if (count < 0)
        count = 0;
    SStringHeader* header = Header();
    // A shared block, the empty block (count -1) or one that is too small is replaced rather than
    // written into.
    if (header->m_nRefs != 1 || header->m_nCapacity < count)
    {
        // The characters may lie in the old block: copy them before it is released.
        T* data = AllocBuffer(count, count);
        if (count > 0)
            memcpy(data, chars, static_cast<size_t>(count) * sizeof(T));
        Take(data);
        return;
    }
    if (count > 0)
        memmove(m_pData, chars, static_cast<size_t>(count) * sizeof(T));
    header->m_nLength = count;
    m_pData[count] = 0;
}

template <class T, class F>
T* CStringBase<T, F>::PrepareBuffer(int count)
{
    SStringHeader* header = Header();
    // A replacement block does not keep the old contents: the caller is expected to overwrite all
    // `count` characters.
    if (header->m_nRefs != 1 || header->m_nCapacity < count)
        Take(AllocBuffer(count, count));
    else if (count >= 0)
    {
        header->m_nLength = count;
        m_pData[count] = 0;
    }
    return m_pData;
}

template <class T, class F>
void CStringBase<T, F>::SetLength(int length)
{
    SStringHeader* header = Header();
    // A shared block, or a length beyond the capacity, leaves the string unchanged.
    if (header->m_nRefs != 1 || length < 0 || length > header->m_nCapacity)
        return;
    header->m_nLength = length;
    m_pData[length] = 0;
}

// -------------------------------------------------------------------------------------------------
// Editing

template <class T, class F>
void CStringBase<T, F>::MakeUnique()
{
    SStringHeader* header = Header();
    if (header->m_nRefs > 1)
    {
        int length = header->m_nLength;
        // A capacity of -1 is raised to the length; the copy includes the terminator.
        T* data = AllocBuffer(-1, length);
        memcpy(data, m_pData, (static_cast<size_t>(length) + 1) * sizeof(T));
        Take(data);
    }
}

template <class T, class F>
void CStringBase<T, F>::Append(int count, const T* chars)
{
    if (count <= 0 || !chars)
        return;
    SStringHeader* header = Header();
    int length = header->m_nLength;
    CheckLength(static_cast<long long>(length) + count);
    // The empty block (count -1) never passes this test, because its capacity is 0 and `count` is
    // positive.
    if (header->m_nRefs <= 1 && header->m_nCapacity >= length + count)
    {
        // memmove, because `chars` may lie inside this string.
        memmove(m_pData + length, chars, static_cast<size_t>(count) * sizeof(T));
        header->m_nLength = length + count;
        m_pData[length + count] = 0;
        return;
    }
    // ConcatBuffers leaves spare capacity; Assign shares the joined block, and `joined` drops its
    // reference on return, so the count ends at 1.
    CStringBase joined = ConcatBuffers(length, m_pData, count, chars);
    Assign(joined);
}

template <class T, class F>
void CStringBase<T, F>::AppendText(const T* text)
{
    if (text)
        Append(static_cast<int>(F::Length(text)), text);
}

template <class T, class F>
int CStringBase<T, F>::Insert(int position, const CStringBase& other)
{
    // Holding the source keeps its characters alive even when it is this very string.
    CStringBase source(other);
    int insertLength = source.GetLength();
    int length = GetLength();
    if (insertLength == 0)
        return length;
    if (position < 0)
        position = 0;
    if (position > length)
        position = length;
    CheckLength(static_cast<long long>(length) + insertLength);
    MakeUnique();
    int newLength = length + insertLength;
    if (Header()->m_nCapacity < newLength)
    {
        // Sized by the new length: for an empty string the old length would hand back the shared
        // empty block, and the insertion would write into every empty string.
        T* data = AllocBuffer(newLength, newLength);
        memcpy(data, m_pData, static_cast<size_t>(length) * sizeof(T));
        Take(data);
    }
    // The tail moves right first; for example, "abc" with "XY" inserted at 1 becomes "aXYbc".
    memmove(m_pData + position + insertLength, m_pData + position, static_cast<size_t>(length - position) * sizeof(T));
    memcpy(m_pData + position, source.m_pData, static_cast<size_t>(insertLength) * sizeof(T));
    Header()->m_nLength = newLength;
    m_pData[newLength] = 0;
    return newLength;
}

template <class T, class F>
void CStringBase<T, F>::Delete(int position, int count)
{
    int length = GetLength();
    if (position < 0 || count <= 0 || position >= length)
        return;
    // For example, Delete(4, 10) on "abcdef" trims `count` to 2 and leaves "abcd".
    if (count > length - position)
        count = length - position;
    MakeUnique();
    memmove(m_pData + position, m_pData + position + count, static_cast<size_t>(length - position - count) * sizeof(T));
    Header()->m_nLength = length - count;
    m_pData[length - count] = 0;
}

template <class T, class F>
void CStringBase<T, F>::MakeLower()
{
    if (GetLength() == 0)
        return;
    MakeUnique();
    // The loop stops at the first zero unit rather than at the stored length.
    for (T* p = m_pData; *p; ++p)
        *p = static_cast<T>(F::ToLower(static_cast<std::make_unsigned_t<T>>(*p)));
}

template <class T, class F>
void CStringBase<T, F>::MakeUpper()
{
    if (GetLength() == 0)
        return;
    MakeUnique();
    for (T* p = m_pData; *p; ++p)
        *p = static_cast<T>(F::ToUpper(static_cast<std::make_unsigned_t<T>>(*p)));
}

// -------------------------------------------------------------------------------------------------
// New strings

template <class T, class F>
CStringBase<T, F> CStringBase<T, F>::ConcatBuffers(int count1, const T* text1, int count2, const T* text2)
{
    // The sum is taken in 64 bits so it cannot wrap before CheckLength sees it.
    long long total = static_cast<long long>(count1) + count2;
    if (total <= 0)
        return CStringBase();
    CheckLength(total);
    int length = static_cast<int>(total);
    int capacity = 8;
    // Capacity is the smallest power of two above the length, starting at 8: a length of 10 gives
    // 16 and a length of 16 gives 32, which AllocBuffer then rounds to a pool size or leaves for
    // malloc.
    while (capacity <= length)
        capacity *= 2;
    T* data = AllocBuffer(capacity, length);
    if (count1 > 0)
        memcpy(data, text1, static_cast<size_t>(count1) * sizeof(T));
    if (count2 > 0)
        memcpy(data + count1, text2, static_cast<size_t>(count2) * sizeof(T));
    return Adopt(data);
}

template <class T, class F>
CStringBase<T, F> CStringBase<T, F>::ConcatText(const T* text) const
{
    // A null text counts as length 0.
    return ConcatBuffers(GetLength(), m_pData, text ? static_cast<int>(F::Length(text)) : 0, text);
}

template <class T, class F>
CStringBase<T, F> CStringBase<T, F>::ConcatChar(T ch) const
{
    return ConcatBuffers(GetLength(), m_pData, 1, &ch);
}

template <class T, class F>
CStringBase<T, F> CStringBase<T, F>::Concat(const CStringBase& a, const CStringBase& b)
{
    return ConcatBuffers(a.GetLength(), a.m_pData, b.GetLength(), b.m_pData);
}

template <class T, class F>
CStringBase<T, F> CStringBase<T, F>::Mid(int first, int count) const
{
    int length = GetLength();
    if (count <= 0 || first < 0 || first >= length)
        return CStringBase();
    if (count > length - first)
        count = length - first;
    // The whole string is returned by sharing its block instead of copying it.
    if (first == 0 && count == length)
        return *this;
    T* data = AllocBuffer(count, count);
    memcpy(data, m_pData + first, static_cast<size_t>(count) * sizeof(T));
    return Adopt(data);
}

// -------------------------------------------------------------------------------------------------
// Search and comparison

template <class T, class F>
int CStringBase<T, F>::Find(const T* text) const
{
    if (IsNil() || GetLength() == 0 || !text)
        return -1;
    // A plain scan from every start position; an empty `text` matches at 0.
    for (const T* start = m_pData; *start; ++start)
    {
        const T* a = start;
        const T* b = text;
        while (*b && *a == *b)
            ++a, ++b;
        if (!*b)
            return static_cast<int>(start - m_pData);
    }
    return -1;
}

template <class T, class F>
int CStringBase<T, F>::FindChar(T ch) const
{
    int length = GetLength();
    for (int i = 0; i < length; ++i)
        if (m_pData[i] == ch)
            return i;
    return -1;
}

template <class T, class F>
bool CStringBase<T, F>::Equals(const CStringBase& other) const
{
    // Two nil strings are equal, and a nil string never equals a non-nil one; otherwise the same
    // block or the same units decide.
    if (IsNil() || other.IsNil())
        return IsNil() && other.IsNil();
    return m_pData == other.m_pData || CompareUnits(m_pData, other.m_pData) == 0;
}

template <class T, class F>
bool CStringBase<T, F>::EqualsText(const T* text) const
{
    if (IsNil())
        return text == nullptr;
    return text != nullptr && CompareUnits<T>(m_pData, text) == 0;
}

template <class T, class F>
int CStringBase<T, F>::CompareText(const T* text) const
{
    // Nil equals only a null pointer and sorts before any text, including an empty one.
    if (IsNil())
        return text == nullptr ? 0 : -1;
    if (!text)
        return 1;
    return CompareUnits<T>(m_pData, text);
}

template <class T, class F>
bool CStringBase<T, F>::operator<(const CStringBase& other) const
{
    // Nil sorts before every non-nil string.
    if (IsNil())
        return !other.IsNil();
    if (other.IsNil())
        return false;
    return CompareUnits<T>(m_pData, other.m_pData) < 0;
}

// -------------------------------------------------------------------------------------------------
// Formatting

// Formatting exists for the 8-bit string only.
template <>
int CString::FormatInto(const char* format, va_list args)
{
    SStringHeader* header = Header();
    if (!format)
    {
        // A unique block keeps its memory at length 0; a shared one is released.
        if (header->m_nRefs == 1)
            SetLength(0);
        else
            Empty();
        return 0;
    }

    // The capacities tried: the block's own (a shared block is first copied at its length), at
    // least strlen(format) + 1, doubled while the output does not fit in capacity - 1
    // characters. Every attempt formats into memory other than this string's block, because an
    // argument may point into it; the old block is given up only once the output is complete.
    int capacity = header->m_nRefs > 1 ? RoundCapacity(header->m_nLength)
                   : header->m_nRefs < 0 ? 0
                                         : header->m_nCapacity;
    size_t formatLength = strlen(format);
    // For example, formatting "%d" with 123456 into an empty string starts at capacity 0, is
    // raised to 3 and rounded to 16, and yields length 6.
    CheckLength(static_cast<long long>(formatLength) + 1);
    if (capacity < static_cast<int>(formatLength) + 1)
        capacity = RoundCapacity(static_cast<int>(formatLength) + 1);

    char scratch[FORMAT_SCRATCH_BYTES];
    for (;;)
    {
        va_list attempt;
        va_copy(attempt, args);
        int length;
        // The scratch path runs only while the capacity is still the block's own and fits on the
        // stack.
        if (header->m_nRefs == 1 && header->m_nCapacity == capacity && capacity <= FORMAT_SCRATCH_BYTES)
        {
            // Into this string's own block, through the scratch buffer.
            length = _vsnprintf(scratch, static_cast<size_t>(capacity - 1), format, attempt);
            va_end(attempt);
            // _vsnprintf is given capacity - 1 units, so any output it accepts leaves room for the
            // terminator; a negative result means the output did not fit.
            if (length >= 0)
            {
                memcpy(m_pData, scratch, static_cast<size_t>(length));
                SetLength(length);
                return length;
            }
        }
        else
        {
            // Into a new block, which no argument can point into.
            CStringBase candidate = Adopt(AllocBuffer(capacity, capacity));
            // The candidate is created at full length with its terminator at `capacity`, and
            // SetLength then cuts it to the output.
            length = _vsnprintf(candidate.m_pData, static_cast<size_t>(capacity - 1), format, attempt);
            va_end(attempt);
            if (length >= 0)
            {
                candidate.SetLength(length);
                Take(candidate.m_pData);
                // The candidate is pointed at the empty block, so its destructor does not release
                // the block this string has just taken over.
                candidate.m_pData = EmptyData();
                return length;
            }
        }
        CheckLength(2LL * capacity);
        // Capacities grow 16, 32, 64, 128 and so on; past the last pool they are malloc'd at the
        // exact doubled size.
        capacity = RoundCapacity(capacity * 2);
    }
}

// The wide string formats the 8-bit text and takes it as UTF-8.
template <>
int CWideString::FormatInto(const char* format, va_list args)
{
    if (!format)
    {
        if (Header()->m_nRefs == 1)
            SetLength(0);
        else
            Empty();
        return 0;
    }
    CString narrow;
    // A nil format never reaches this call, because it is handled above.
    narrow.AssignFormatV(format, args);
    Assign(UTF8ToWide(narrow.GetString()));
    return GetLength();
}

template <class T, class F>
int CStringBase<T, F>::AssignFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int length = AssignFormatV(format, args);
    va_end(args);
    return length;
}

template <class T, class F>
CStringBase<T, F> CStringBase<T, F>::FormatV(const char* format, va_list args)
{
    CStringBase result;
    result.AssignFormatV(format, args);
    return result;
}

template <class T, class F>
CStringBase<T, F> CStringBase<T, F>::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CStringBase result;
    result.AssignFormatV(format, args);
    va_end(args);
    return result;
}

// -------------------------------------------------------------------------------------------------
// Arena strings

template <class T, class F>
CStringBase<T, F> CStringBase<T, F>::CopyToArena(CBlockArena& arena) const
{
    int length = GetLength();
    // An empty string takes no arena memory.
    if (length == 0)
        return CStringBase();
    SStringHeader* header = static_cast<SStringHeader*>(
        arena.Allocate(sizeof(SStringHeader) + (static_cast<size_t>(length) + 1) * sizeof(T)));
    // With a count of 1, the last release reaches FreeBlock, which returns at the arena marker.
    header->m_nRefs = 1;
    header->m_nLength = length;
    header->m_nSizeClass = STRING_SIZE_CLASS_ARENA;
    // The capacity is the length, so no edit ever writes past the arena allocation.
    header->m_nCapacity = length;
    T* data = reinterpret_cast<T*>(header + 1);
    memcpy(data, m_pData, static_cast<size_t>(length) * sizeof(T));
    data[length] = 0;
    return Adopt(data);
}

// The member templates are defined in this file, so both string types are instantiated here.
template class CStringBase<char, CStringFunctions>;
template class CStringBase<char16_t, CWideStringFunctions>;

// -------------------------------------------------------------------------------------------------
// UTF-8

CString WideToUTF8(const CWideString& wide)
{
    int length = wide.GetLength();
    if (length == 0)
        return CString();
    CString result;
    // Each unit becomes at most 3 bytes, so 4 bytes per unit always fit.
    char* out = result.PrepareBuffer(4 * length + 4);
    const char16_t* in = wide.GetString();
    int written = 0;
    for (int i = 0; i < length; ++i)
    {
        unsigned unit = in[i];
        // For example, U+00E9 is encoded as 0xC0 | (0xE9 >> 6) = 0xC3, then 0x80 | 0x29 = 0xA9.
        if (unit <= 0x7F)
            out[written++] = static_cast<char>(unit);
        else if (unit <= 0x7FF)
        {
            out[written++] = static_cast<char>(0xC0 | (unit >> 6));
            out[written++] = static_cast<char>(0x80 | (unit & 0x3F));
        }
        else
        {
            out[written++] = static_cast<char>(0xE0 | (unit >> 12));
            out[written++] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            out[written++] = static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    result.SetLength(written);
    return result;
}

namespace
{
// Bytes in the sequence a lead byte starts; 1 for bytes that stand for themselves.
int SequenceLength(unsigned char lead)
{
    // Bytes 0x80 to 0xC1 and 0xF5 and above return 1 and pass through as single units.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 1;
}
}

CWideString UTF8ToWide(const char* text)
{
    if (!text || !text[0])
        return CWideString();
    size_t bytes = strlen(text);
    CheckLength(static_cast<long long>(bytes));
    CWideString result;
    // Each sequence yields at most one unit, so one unit per byte is enough room.
    char16_t* out = result.PrepareBuffer(static_cast<int>(bytes));
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
    int written = 0;
    while (*in)
    {
        int count = SequenceLength(in[0]);
        // A sequence cut short by the terminator: its lead byte stands for itself.
        for (int k = 1; k < count; ++k)
            if (in[k] == 0)
            {
                count = 1;
                break;
            }
        unsigned unit;
        switch (count)
        {
        case 2:
            // For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9; only the low six bits of each
            // following byte are used.
            unit = ((in[0] & 0x1Fu) << 6) | (in[1] & 0x3Fu);
            break;
        case 3:
            unit = ((in[0] & 0x0Fu) << 12) | ((in[1] & 0x3Fu) << 6) | (in[2] & 0x3Fu);
            break;
        case 4:
            unit = ((in[1] & 0x0Fu) << 12) | ((in[2] & 0x3Fu) << 6) | (in[3] & 0x3Fu);
            break;
        default:
            // A lone byte becomes a unit of the same value.
            unit = in[0];
            break;
        }
        out[written++] = static_cast<char16_t>(unit);
        in += count;
    }
    // Written units usually number fewer than the bytes reserved, so the length is set last.
    result.SetLength(written);
    return result;
}

} // namespace Engine
