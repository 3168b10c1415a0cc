/*
 * Reads the locale file into languages and answers id lookups in the active one. Load opens the
 * file and drives the engine's XML reader with CXMLFileParserCallbacks, a state machine whose
 * state records where in the element tree it stands. Each locale element builds a CLocale in
 * m_pCurrentLocale, which moves into the manager's list at its end tag; each font is built in
 * m_pCurrentFont and copied into its language at its end tag. Sections kept by the editing tools
 * are walked through but nothing from them is stored. An element out of place throws, and Load
 * resets the reader on every exit.
 */
#include "engine/controls/LocaleManager.h"

#include "engine/controls/LocaleFormat.h"
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/core/NameObserver.h"
#include "engine/sprites/Font.h"

#include <algorithm>
#include <climits>

namespace Engine
{

namespace
{

using namespace LocaleFormat;

// The value of an attribute, or null when the element lacks it.
const char* FindAttribute(const char** attributes, const char* name)
{
    // The list alternates name and value and ends at a null name; a null list finds nothing.
    for (const char** a = attributes; a && a[0]; a += 2)
        if (std::strcmp(a[0], name) == 0)
            return a[1];
    return nullptr;
}

const char* RequireAttribute(const char** attributes, const char* name)
{
    const char* value = FindAttribute(attributes, name);
    if (!value)
        throw CException("Unable to find attribute '%s'", name);
    return value;
}

// A decimal number at the start of the text after blanks, with an optional sign; what follows is
// ignored, a text without one reads 0, and values beyond int stop at its limits. False when the
// text is not wholly such a number (blanks around it aside).
bool ParseInt(const char* text, int& number)
{
    // The same six blanks that isspace accepts in the C locale.
    const auto isBlank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    const char* p = text;
    while (isBlank(*p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    const char* digits = p;
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        value = value * 10 + (*p - '0');
        // Capping at INT_MAX + 1 keeps a long run of digits from overflowing and still lets
        // "-2147483648" read exactly as INT_MIN.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    // Whether any digit was read; an empty text or a lone sign reads 0 and returns false.
    const bool any = p != digits;
    while (isBlank(*p))
        ++p;
    // For example "  -12x" sets -12 and returns false because 'x' remains, while "99999999999"
    // sets INT_MAX and returns true, leaving the range check to the caller.
    if (negative)
        number = static_cast<int>(-value);
    else
        number = value > INT_MAX ? INT_MAX : static_cast<int>(value);
    return any && *p == '\0';
}

// The one 16-bit character a UTF-8 attribute stands for; false when it is not exactly one.
bool DecodeSymbol(const char* text, char16_t& symbol)
{
    // The text must convert to exactly one 16-bit unit; an empty text or several characters are
    // refused.
    const CWideString wide = UTF8ToWide(text);
    if (wide.GetLength() != 1)
        return false;
    symbol = wide[0];
    return true;
}

[[noreturn]] void ThrowUnexpected(const char* name)
{
    throw CException("Unable to parse '%s' element in locale file", name);
}

// Keeps null out of the formatted messages and comparisons.
const char* Printable(const char* text)
{
    return text ? text : "";
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Reading.

void CLocaleManager::CXMLFileParserCallbacks::Reset()
{
    // Frees any language or font left half read and clears both root flags, so IsDocumentComplete
    // stays false until a new root closes.
    m_pCurrentFont.reset();
    m_pCurrentLocale.reset();
    m_strFontId.Empty();
    m_strActive.Empty();
    m_strStringId.Empty();
    m_strText.Empty();
    m_nState = STATE_DOCUMENT;
    m_bRootStarted = false;
    m_bRootEnded = false;
}

int CLocaleManager::CXMLFileParserCallbacks::Metric(const char** attributes, const char* name, const char* fontId,
                                                     int fallback, int minimum) const
{
    // A missing attribute returns the fallback unclamped, so the -1 defaults of height and advance
    // stay outside the bounds.
    const char* text = FindAttribute(attributes, name);
    if (!text)
        return fallback;
    // Read by the rule whatever the text, then held to the font's bounds.
    int value = 0;
    // The number is used even when junk follows it: "12px" gives 12, logged as not a number.
    const bool isNumber = ParseInt(text, value);
    const int used = std::clamp(value, minimum, Graphics::CFont::MAX_METRIC);
    // Only a clean number already inside the bounds passes silently; a height below MIN_HEIGHT,
    // for instance, is raised to MIN_HEIGHT and logged as out of range.
    if (isNumber && used == value)
        return used;
    // The file description is fetched only on the warning path.
    const CString file = CFileManager::GetInstance().DescribeFile(m_pManager->m_strPath.GetString());
    if (isNumber)
        CLog::GetInstance().WriteWarning(
            "Engine::CLocaleManager::Load(...) : %s : font '%s' : %s %d out of range [%d, %d] : %d used",
            file.GetString(), fontId, name, value, minimum, Graphics::CFont::MAX_METRIC, used);
    else
        CLog::GetInstance().WriteWarning(
            "Engine::CLocaleManager::Load(...) : %s : font '%s' : %s '%s' is not a number : %d used", file.GetString(),
            fontId, name, text, used);
    return used;
}

void CLocaleManager::CXMLFileParserCallbacks::StartFont(const char** attributes)
{
    m_pCurrentFont.reset(new CFontDesc());
    CFontDesc& font = *m_pCurrentFont;
    // The id is read leniently first so the metric warnings can name the font; it becomes required
    // only further down.
    const char* id = Printable(FindAttribute(attributes, ATTRIBUTE_ID));
    const int least = -Graphics::CFont::MAX_METRIC;
    font.m_nHeight = Metric(attributes, ATTRIBUTE_HEIGHT, id, -1, Graphics::CFont::MIN_HEIGHT);
    int padding[4];
    for (int side = 0; side < 4; ++side)
        padding[side] = Metric(attributes, ATTRIBUTE_TEXTURE_PADDING[side], id, 0, least);
    font.m_rcTexturePadding = Geometry::CRect(padding[0], padding[1], padding[2], padding[3]);
    for (int side = 0; side < 4; ++side)
        padding[side] = Metric(attributes, ATTRIBUTE_LETTER_PADDING[side], id, 0, least);
    font.m_rcLetterPadding = Geometry::CRect(padding[0], padding[1], padding[2], padding[3]);
    // Required separately because Metric alone would quietly fall back to 0 when ascent is
    // missing.
    RequireAttribute(attributes, ATTRIBUTE_ASCENT);
    font.m_nAscent = Metric(attributes, ATTRIBUTE_ASCENT, id, 0, least);
    font.m_strSprite = RequireAttribute(attributes, ATTRIBUTE_SPRITE);
    // This throws when the id is missing, after the metrics have been read.
    m_strFontId = RequireAttribute(attributes, ATTRIBUTE_ID);
    font.m_strId = m_strFontId;
    font.m_strFile = m_pManager->m_strPath;
    // Compared only with fonts already stored; the font being built is stored at its end tag, so a
    // repeated id is caught when the second font starts.
    if (m_pCurrentLocale->m_Fonts.count(m_strFontId.GetString()))
        throw CException("Engine::CLocaleManager::Load(...) : FAILED : Duplicate font has been found for '%s' locale, "
                         "id = '%s'",
                         m_pCurrentLocale->m_strName.GetString(), m_strFontId.GetString());
}

void CLocaleManager::CXMLFileParserCallbacks::AddChar(const char** attributes)
{
    CFontDesc::SChar glyph;
    // The glyph's character must be exactly one 16-bit unit, otherwise the load fails.
    if (!DecodeSymbol(RequireAttribute(attributes, ATTRIBUTE_SYMBOL), glyph.m_nChar))
        throw CException("Font symbol is invalid (id = '%s')", m_strFontId.GetString());
    const int least = -Graphics::CFont::MAX_METRIC;
    glyph.m_nOffsetX = Metric(attributes, ATTRIBUTE_BITMAP_OFFSET_X, m_strFontId.GetString(), 0, least);
    glyph.m_nOffsetY = Metric(attributes, ATTRIBUTE_BITMAP_OFFSET_Y, m_strFontId.GetString(), 0, least);
    // A missing advance is kept as -1.
    glyph.m_nAdvance = Metric(attributes, ATTRIBUTE_HORZ_ADVANCE, m_strFontId.GetString(), -1, least);
    // Glyphs are kept in file order.
    m_pCurrentFont->m_Chars.push_back(glyph);
}

void CLocaleManager::CXMLFileParserCallbacks::AddKerningPair(const char** attributes)
{
    CFontDesc::SKerningPair pair;
    const char* first = RequireAttribute(attributes, ATTRIBUTE_FIRST);
    const char* second = RequireAttribute(attributes, ATTRIBUTE_SECOND);
    if (!DecodeSymbol(first, pair.m_nFirst) || !DecodeSymbol(second, pair.m_nSecond))
        throw CException("Font kerning pair is invalid (id = '%s')", m_strFontId.GetString());
    // Amount is required, unlike the glyph offsets, which default to 0.
    RequireAttribute(attributes, ATTRIBUTE_AMOUNT);
    pair.m_nAmount = Metric(attributes, ATTRIBUTE_AMOUNT, m_strFontId.GetString(), 0, -Graphics::CFont::MAX_METRIC);
    m_pCurrentFont->m_KerningPairs.push_back(pair);
}

void CLocaleManager::CXMLFileParserCallbacks::StartElement(const char* name, const char** attributes)
{
    auto is = [name](const char* element) { return std::strcmp(name, element) == 0; };
    // Each case accepts only the children allowed at that position; every break falls through to
    // the throw at the end.
    switch (m_nState)
    {
    case STATE_DOCUMENT:
        // The document may hold only the root element.
        if (!is(ELEMENT_LOCALES))
            break;
        // The active language is only remembered here and is applied at the root's end tag, after
        // the languages it can name have been read.
        m_strActive = Printable(FindAttribute(attributes, ATTRIBUTE_ACTIVE));
        m_bRootStarted = true;
        m_nState = STATE_LOCALES;
        return;
    case STATE_LOCALES:
        if (is(ELEMENT_LOCALE))
        {
            const char* lang = RequireAttribute(attributes, ATTRIBUTE_LANG);
            if (!lang[0])
                throw CException("Engine::CLocaleManager::Load(...) : FAILED : Attribute 'lang' is undefined");
            // The previous locale was already moved out at its end tag, so nothing is lost by the
            // reset.
            m_pCurrentLocale.reset(new CLocale(lang));
            m_nState = STATE_LOCALE;
            return;
        }
        // The editing tools' sections sit beside the languages, directly under the root.
        if (is(ELEMENT_GOOGLE_DOCS))
            m_nState = STATE_GOOGLE_DOCS;
        else if (is(ELEMENT_FONTS_STRINGS))
            m_nState = STATE_FONTS_STRINGS;
        else if (is(ELEMENT_IMAGES))
            m_nState = STATE_IMAGES;
        else
            break;
        return;
    case STATE_LOCALE:
        if (is(ELEMENT_STRINGS))
            m_nState = STATE_STRINGS;
        else if (is(ELEMENT_FONTS))
            m_nState = STATE_FONTS;
        else
            break;
        return;
    case STATE_STRINGS:
        if (!is(ELEMENT_STRING))
            break;
        // A missing id throws; the text buffer is cleared so character data from outside the
        // element is not carried over.
        m_strStringId = RequireAttribute(attributes, ATTRIBUTE_ID);
        m_strText.Empty();
        if (m_pCurrentLocale->m_Strings.count(m_strStringId.GetString()))
            throw CException("Engine::CLocaleManager::Load(...) : FAILED : Duplicate string has been found for '%s' "
                             "locale, id = '%s'",
                             m_pCurrentLocale->m_strName.GetString(), m_strStringId.GetString());
        m_nState = STATE_STRING;
        return;
    case STATE_FONTS:
        if (!is(ELEMENT_FONT))
            break;
        StartFont(attributes);
        m_nState = STATE_FONT;
        return;
    case STATE_FONT:
        if (is(ELEMENT_CHAR))
        {
            AddChar(attributes);
            m_nState = STATE_CHAR;
            return;
        }
        if (!is(ELEMENT_KERN_PAIR))
            break;
        AddKerningPair(attributes);
        m_nState = STATE_KERN_PAIR;
        return;
    // Every remaining state lands here, including string, char, kern_pair, doc, layer and
    // font_string; a state with no row in the table accepts no child at all.
    default:
    {
        // The editing tools' elements: each allowed inside one other, none of them read.
        static const struct
        {
            int m_nState;
            const char* m_pElement;
            int m_nInside;
        } editorElements[] = {
            {STATE_GOOGLE_DOCS, ELEMENT_DOC, STATE_DOC},
            {STATE_IMAGES, ELEMENT_IMAGE, STATE_IMAGE},
            {STATE_IMAGE, ELEMENT_LAYER, STATE_LAYER},
            {STATE_FONTS_STRINGS, ELEMENT_FONT_STRINGS, STATE_FONT_STRINGS},
            {STATE_FONT_STRINGS, ELEMENT_FONT_STRING, STATE_FONT_STRING},
        };
        for (const auto& element : editorElements)
            if (element.m_nState == m_nState && is(element.m_pElement))
            {
                m_nState = element.m_nInside;
                return;
            }
        break;
    }
    }
    ThrowUnexpected(name);
}

void CLocaleManager::CXMLFileParserCallbacks::EndElement(const char* name)
{
    // The transition depends on the state alone; the name only labels the error. The start handler
    // has already checked every open tag.
    switch (m_nState)
    {
    case STATE_LOCALES:
        m_bRootEnded = true;
        m_nState = STATE_DOCUMENT;
        // SetActiveLocale throws when no language read so far carries that name, which fails the
        // whole load.
        if (!m_strActive.IsEmpty())
            m_pManager->SetActiveLocale(m_strActive.GetString());
        return;
    case STATE_LOCALE:
        // Ownership passes to the manager, leaving m_pCurrentLocale null until the next locale
        // starts.
        m_pManager->m_Locales.push_back(std::move(m_pCurrentLocale));
        m_nState = STATE_LOCALES;
        return;
    case STATE_STRINGS:
    case STATE_FONTS:
        m_nState = STATE_LOCALE;
        return;
    case STATE_GOOGLE_DOCS:
    case STATE_IMAGES:
    case STATE_FONTS_STRINGS:
        m_nState = STATE_LOCALES;
        return;
    case STATE_STRING:
    {
        // The key's text is copied into the language's arena; operator[] inserts the entry, since
        // duplicates were refused at the start tag.
        SText& text = m_pCurrentLocale->m_Strings[m_strStringId.CopyToArena(m_pCurrentLocale->m_Arena)];
        text.m_strText = m_strText;
        // The wide form is made once here so lookups never convert.
        text.m_wstrText = UTF8ToWide(m_strText.GetString());
        m_strText.Empty();
        m_nState = STATE_STRINGS;
        return;
    }
    case STATE_FONT:
        // The finished font is copied into its language and the working copy is freed.
        m_pCurrentLocale->m_Fonts[m_strFontId.CopyToArena(m_pCurrentLocale->m_Arena)] = *m_pCurrentFont;
        m_pCurrentFont.reset();
        m_strFontId.Empty();
        m_nState = STATE_FONTS;
        return;
    case STATE_DOC:
        m_nState = STATE_GOOGLE_DOCS;
        return;
    case STATE_CHAR:
    case STATE_KERN_PAIR:
        m_nState = STATE_FONT;
        return;
    case STATE_IMAGE:
        m_nState = STATE_IMAGES;
        return;
    case STATE_LAYER:
        m_nState = STATE_IMAGE;
        return;
    case STATE_FONT_STRINGS:
        m_nState = STATE_FONTS_STRINGS;
        return;
    case STATE_FONT_STRING:
        m_nState = STATE_FONT_STRINGS;
        return;
    default:
        // An end tag arriving at document level is refused.
        ThrowUnexpected(name);
    }
}

void CLocaleManager::CXMLFileParserCallbacks::CharacterData(const char* text, int length)
{
    // Only text inside a string element is kept; it is appended, so text delivered in several
    // pieces is joined.
    if (m_nState == STATE_STRING && m_pCurrentLocale && length != 0)
        m_strText.Append(length, text);
}

// ---------------------------------------------------------------------------------------------
// The manager.

CLocaleManager::CLocaleManager() : m_Parser(this), m_pActiveLocale(nullptr) {}

CLocaleManager::~CLocaleManager()
{
    // Clear frees the languages, and the parser reset frees anything left half read.
    Clear();
    m_Parser.Reset();
}

void CLocaleManager::Load(const char* path)
{
    // Clears whatever an earlier load left before a new file is read.
    m_Parser.Reset();
    CFile file;
    if (!file.Open(path))
        throw CException("Engine::CLocaleManager::Load(...) : FAILED : Can't open '%s' for reading", Printable(path));
    // Set before parsing so the metric warnings can name the file; it changes even when the load
    // then fails.
    m_strPath = path;
    // A load that stops half way frees the language and font it was reading, so the next load
    // starts clean.
    struct SResetOnExit
    {
        CXMLFileParserCallbacks& m_Parser;
        ~SResetOnExit() { m_Parser.Reset(); }
    } reset{m_Parser};
    // The refusals name no file: the line before each does, with what was wrong.
    const auto logRefusal = [path](const char* fault) {
        CFileManager::GetInstance().LogRefusal("Engine::CLocaleManager::Load(...)", path, fault);
    };
    CXMLFile reader;
    bool parsed = false;
    try
    {
        // An exception thrown by the callbacks is logged with its message and then rethrown.
        parsed = reader.Parse(file, m_Parser);
    }
    catch (const CException& error)
    {
        logRefusal(error.GetMessage().GetString());
        throw;
    }
    // A truncated file the reader accepts still fails unless the root both opened and closed.
    if (!parsed || !m_Parser.IsDocumentComplete())
    {
        logRefusal(!reader.GetError().IsEmpty() ? reader.GetError().GetString()
                                                : "the file ends before its root element does");
        throw CException("Unable to parse locale file");
    }
    // Runs only after a complete load, over every language loaded so far.
    ReportMissingStrings();
}

void CLocaleManager::ReportMissingStrings() const
{
    // The first language is the reference: strings that exist only in later languages, and all
    // fonts, go unchecked.
    if (m_Locales.size() < 2)
        return;
    const CLocale& reference = *m_Locales.front();
    for (size_t i = 1; i < m_Locales.size(); ++i)
    {
        const CLocale& other = *m_Locales[i];
        for (const auto& entry : reference.m_Strings)
            if (!other.m_Strings.count(entry.first.GetString()))
                CLog::GetInstance().WriteLine(
                    "Engine::CLocaleManager::Load(...) : WARNING : String '%s' not found in '%s' locale",
                    entry.first.GetString(), other.m_strName.GetString());
    }
}

CLocaleManager::CLocale* CLocaleManager::FindLocale(const char* name) const
{
    // A null name looks for the empty name; matching is exact and case-sensitive.
    const char* text = Printable(name);
    for (const auto& locale : m_Locales)
        if (std::strcmp(locale->m_strName.GetString(), text) == 0)
            return locale.get();
    return nullptr;
}

void CLocaleManager::SetActiveLocale(const char* name)
{
    CLocale* locale = FindLocale(name);
    if (!locale)
        throw CException("CLocaleManager::SetActiveLocale(...) : FAILED : Can't find '%s' locale", Printable(name));
    // A raw pointer into m_Locales; it stays valid until FreeInactiveLocales drops that language
    // or Clear runs.
    m_pActiveLocale = locale;
}

bool CLocaleManager::HasLocale(const char* name) const
{
    return FindLocale(name) != nullptr;
}

void CLocaleManager::FreeInactiveLocales()
{
    // Moving the unique_ptr leaves the language object in place, so m_pActiveLocale still points
    // to it; with no active language every language is freed.
    std::vector<std::unique_ptr<CLocale>> kept;
    for (auto& locale : m_Locales)
        if (locale.get() == m_pActiveLocale)
            kept.push_back(std::move(locale));
    m_Locales.swap(kept);
}

void CLocaleManager::Clear()
{
    m_pActiveLocale = nullptr;
    m_Locales.clear();
}

CString CLocaleManager::GetActiveLocaleName() const
{
    return m_pActiveLocale ? m_pActiveLocale->m_strName : CString();
}

bool CLocaleManager::HasString(const char* id) const
{
    NoteAskedName(AskedName::STRING, m_strPath.GetString(), id, true);
    // A null id answers false without a lookup.
    return id && FindEntry(&CLocale::m_Strings, id);
}

bool CLocaleManager::HasFont(const char* id) const
{
    NoteAskedName(AskedName::FONT, m_strPath.GetString(), id, true);
    return id && FindEntry(&CLocale::m_Fonts, id);
}

const CLocaleManager::SText& CLocaleManager::FindText(const char* id) const
{
    NoteAskedName(AskedName::STRING, m_strPath.GetString(), id);
    // Null both for a missing id and for a missing active language; LogMissing words the two cases
    // differently.
    if (const SText* text = FindEntry(&CLocale::m_Strings, id))
        return *text;
    LogMissing("Engine::CLocaleManager::FindString(...)", "string", id);
    throw CException("Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for '%s'", Printable(id));
}

void CLocaleManager::LogMissing(const char* reader, const char* kind, const char* id) const
{
    const CString fault =
        m_pActiveLocale ? CString::Format("the locale '%s' has no %s '%s'", m_pActiveLocale->m_strName.GetString(), kind,
                                          Printable(id))
                        : CString::Format("no locale is active to give the %s '%s'", kind, Printable(id));
    CFileManager::GetInstance().LogRefusal(reader, m_strPath.GetString(), fault.GetString());
}

const CString& CLocaleManager::FindString(const char* id) const
{
    return FindText(id).m_strText;
}

const CWideString& CLocaleManager::FindStringW(const char* id) const
{
    return FindText(id).m_wstrText;
}

const CWideString& CLocaleManager::FindStringWByString(const CString& id) const
{
    // A null result is looked up as the empty id by FindEntry.
    return FindStringW(id.GetStringOrNull());
}

const CLocaleManager::CFontDesc& CLocaleManager::FindFont(const char* id) const
{
    NoteAskedName(AskedName::FONT, m_strPath.GetString(), id);
    if (const CFontDesc* font = FindEntry(&CLocale::m_Fonts, id))
        return *font;
    LogMissing("Engine::CLocaleManager::FindFont(...)", "font", id);
    throw CException("Engine::CLocaleManager::FindFont(...) : FAILED: Can't find font '%s'", Printable(id));
}

} // namespace Engine
