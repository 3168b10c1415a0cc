#pragma once
// The texts and bitmap-font descriptions of every language of the game, read from the locale
// file ("Locale.xml", names in LocaleFormat.h) with the engine's XML reader, and looked up by id
// in the active language. The application owns one manager for its whole life: it loads the file,
// picks and activates a language and frees the others; the controls and the screens then ask it
// for texts and font descriptions. Texts are ordinary counted strings, so copies handed out stay
// valid after their language is gone.

#include "engine/core/BlockArena.h"
#include "engine/core/String.h"
#include "engine/core/XMLFile.h"
#include "engine/sprites/FontDesc.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace Engine
{

class CLocaleManager
{
public:
    typedef Graphics::CFontDesc CFontDesc;

    // Ids ordered byte by byte; lookups by text make no string.
    struct SIdLess
    {
        using is_transparent = void;
        bool operator()(const CString& a, const CString& b) const { return Compare(a.GetString(), b.GetString()); }
        bool operator()(const char* a, const CString& b) const { return Compare(a, b.GetString()); }
        bool operator()(const CString& a, const char* b) const { return Compare(a.GetString(), b); }
        static bool Compare(const char* a, const char* b) { return std::strcmp(a, b) < 0; }
    };

    // One string: its UTF-8 text and the wide text made from it.
    struct SText
    {
        CString m_strText;
        CWideString m_wstrText;
    };

    // One language.
    class CLocale
    {
    public:
        static constexpr size_t ARENA_BLOCK_SIZE = 16380;

        explicit CLocale(const char* name) : m_strName(name), m_Arena(ARENA_BLOCK_SIZE) {}
        CLocale(const CLocale&) = delete;
        CLocale& operator=(const CLocale&) = delete;

        // The language code, such as "EN".
        CString m_strName;
        // Holds the ids; declared before the maps, so they go first.
        CBlockArena m_Arena;
        std::map<CString, SText, SIdLess> m_Strings;
        std::map<CString, CFontDesc, SIdLess> m_Fonts;
    };

    // The reader of one file: a state machine over the element tree.
    class CXMLFileParserCallbacks : public CXMLFile::IXMLFileParserCallbacks
    {
    public:
        // Positions in the element tree.
        enum EState
        {
            STATE_DOCUMENT = 1,
            STATE_LOCALES = 2,
            STATE_LOCALE = 3,
            STATE_STRINGS = 4,
            STATE_STRING = 5,
            STATE_FONTS = 6,
            STATE_FONT = 7,
            STATE_GOOGLE_DOCS = 8,
            STATE_DOC = 9,
            STATE_CHAR = 10,
            STATE_KERN_PAIR = 11,
            STATE_IMAGE = 12,
            STATE_LAYER = 13,
            STATE_IMAGES = 14,
            STATE_FONTS_STRINGS = 15,
            STATE_FONT_STRINGS = 16,
            STATE_FONT_STRING = 17,
        };

        explicit CXMLFileParserCallbacks(CLocaleManager* manager) : m_pManager(manager) {}
        ~CXMLFileParserCallbacks() override = default;

        void StartElement(const char* name, const char** attributes) override;
        void EndElement(const char* name) override;
        void CharacterData(const char* text, int length) override;

        // Back to the start of a document: no language, font or text being read.
        void Reset();
        int GetState() const { return m_nState; }
        // The root element both started and ended.
        bool IsDocumentComplete() const { return m_bRootStarted && m_bRootEnded; }

    private:
        void StartFont(const char** attributes);
        void AddChar(const char** attributes);
        void AddKerningPair(const char** attributes);
        // A metric of the font `fontId`: `fallback` when the attribute is missing, else the number it
        // reads as held to [minimum, CFont::MAX_METRIC]; a text that is not wholly a number and a
        // number beyond the bounds alike are logged naming the font and the file.
        int Metric(const char** attributes, const char* name, const char* fontId, int fallback, int minimum) const;

        CLocaleManager* m_pManager;
        std::unique_ptr<CFontDesc> m_pCurrentFont;
        std::unique_ptr<CLocale> m_pCurrentLocale;
        CString m_strFontId;
        CString m_strActive;
        CString m_strStringId;
        CString m_strText;
        int m_nState = STATE_DOCUMENT;
        bool m_bRootStarted = false;
        bool m_bRootEnded = false;
    };

    CLocaleManager();
    ~CLocaleManager();
    CLocaleManager(const CLocaleManager&) = delete;
    CLocaleManager& operator=(const CLocaleManager&) = delete;

    // Reads a locale file through the file manager; its languages join those loaded already.
    // Throws Engine::CException when the file cannot be opened or read, or its content is wrong;
    // languages completed before the error stay.
    void Load(const char* path);
    // Throws Engine::CException when no language has the name.
    void SetActiveLocale(const char* name);
    bool HasLocale(const char* name) const;
    // Keeps only the active language (none when no language is active).
    void FreeInactiveLocales();
    void Clear();

    // Lookups in the active language. The Find operations throw Engine::CException when it has no
    // such id, and when no language is active, after a log line naming the locale file (where it
    // was found), the language and the id.
    bool HasString(const char* id) const;
    bool HasFont(const char* id) const;
    const CString& FindString(const char* id) const;
    const CWideString& FindStringW(const char* id) const;
    // The shared empty id is looked up as the empty id.
    const CWideString& FindStringWByString(const CString& id) const;
    const CFontDesc& FindFont(const char* id) const;

    int GetLocaleCount() const { return static_cast<int>(m_Locales.size()); }
    const CLocale* GetLocale(int index) const { return m_Locales[size_t(index)].get(); }
    const CLocale* GetActiveLocale() const { return m_pActiveLocale; }
    // The active language's code; empty when none is active.
    CString GetActiveLocaleName() const;

private:
    friend class CXMLFileParserCallbacks;

    CLocale* FindLocale(const char* name) const;
    // The entry of an id (a null id is the empty one) in one of the active language's maps; null
    // when there is no active language or no such entry.
    template <class MAP>
    const typename MAP::mapped_type* FindEntry(MAP CLocale::*map, const char* id) const
    {
        if (!m_pActiveLocale)
            return nullptr;
        const MAP& entries = m_pActiveLocale->*map;
        auto found = entries.find(id ? id : "");
        return found == entries.end() ? nullptr : &found->second;
    }
    const SText& FindText(const char* id) const;
    // The log line before a lookup's refusal: `reader` : FAILED : the file : what it lacks.
    void LogMissing(const char* reader, const char* kind, const char* id) const;
    // Logs the ids of the first language that each other language lacks.
    void ReportMissingStrings() const;

    CXMLFileParserCallbacks m_Parser;
    std::vector<std::unique_ptr<CLocale>> m_Locales;
    CLocale* m_pActiveLocale;
    // The file last loaded: where the lookups look, as the name observer is told.
    CString m_strPath;
};

} // namespace Engine
