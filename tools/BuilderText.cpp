/*
 * Reads the builders' text descriptions. ForEachStatement cuts a description into lines, skips
 * blank and '#' lines, and passes each statement's words and 1-based line number to a callback.
 * The callback checks word counts with Arguments and reads values with Number and Real; each of
 * these throws a CException that names the line. CSpriteReferences turns "file" and "sprite"
 * statements into a sprite library and remembers the last file so each sprite joins it. Find
 * resolves a written reference back to its sprite, and Describe and Name write a library out in
 * that same form.
 */
#include "tools/BuilderText.h"

#include "engine/core/Exception.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace BuildText
{

using Engine::CException;

// Words are split on any whitespace, so runs of blanks or tabs act as one separator and leading or
// trailing blanks give no empty words.
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

void ForEachStatement(const std::string& description,
                      const std::function<void(const std::vector<std::string>&, int)>& statement)
{
    std::istringstream lines(description);
    int number = 0;
    for (std::string line; std::getline(lines, line);)
    {
        // Every line is counted, blank and comment lines included, so the number passed on is the
        // line's own number in the text.
        ++number;
        const std::vector<std::string> words = Words(line);
        // Only a first word that starts with '#' marks a comment; in "a #b" the '#b' is an
        // ordinary second word. The empty check comes first, so words[0] always exists when it is
        // read.
        if (words.empty() || words[0][0] == '#')
            continue;
        statement(words, number);
    }
}

long long Number(const std::string& text, int line, long long low, long long high, const char* what)
{
    // errno is cleared because strtoll only sets it on overflow. Base 0 also reads a leading 0 as
    // octal, so "010" gives 8, not 10.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    // Empty text must be tested on its own: strtoll then returns 0 with end already on the
    // terminator. A trailing "x" as in "12x" stops end short of it and is rejected.
    if (text.empty() || *end != '\0' || errno != 0 || value < low || value > high)
        throw CException("line %d: %s '%s' is not a number from %lld to %lld", line, what, text.c_str(), low, high);
    return value;
}

double Real(const std::string& text, int line, const char* what)
{
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod accepts "inf" and "nan", so isfinite rejects them.
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value))
        throw CException("line %d: %s '%s' is not a number", line, what, text.c_str());
    return value;
}

void Arguments(const std::vector<std::string>& words, size_t low, size_t high, int line)
{
    // The count includes the keyword: Arguments(words, 1, 1, line) needs exactly two words.
    if (words.size() < low + 1 || words.size() > high + 1)
        throw CException("line %d: '%s' takes %zu to %zu arguments", line, words[0].c_str(), low, high);
}

bool CSpriteReferences::Statement(const std::vector<std::string>& words, int line)
{
    if (words[0] == "file")
    {
        Arguments(words, 1, 1, line);
        if (m_Library.FindSpriteFile(words[1].c_str()))
            throw CException("line %d: file '%s' is listed twice", line, words[1].c_str());
        // Every later "sprite" statement joins this file until the next "file" statement.
        m_pFile = m_Library.AddSpriteFile(words[1].c_str());
        return true;
    }
    if (words[0] != "sprite")
        return false;
    // Two or four words are allowed, so a sprite gives both numbers or neither.
    if (words.size() != 2 && words.size() != 4)
        throw CException("line %d: 'sprite' takes a name and optionally two numbers", line);
    if (!m_pFile)
        throw CException("line %d: sprite '%s' before any file", line, words[1].c_str());
    // A name holding '@' could not be found again, because Find reads everything after the first
    // '@' as a file name.
    if (words[1].find_first_of("@:") != std::string::npos || words[1] == ".")
        throw CException("line %d: sprite name '%s' may not be '.' or hold '@' or ':'", line, words[1].c_str());
    if (m_pFile->FindSprite(words[1].c_str()))
        throw CException("line %d: sprite '%s' is listed twice in '%s'", line, words[1].c_str(), m_pFile->m_Name.GetString());
    SprSDK::CSprSprite* sprite = m_Library.CreateSprite(m_pFile);
    m_pFile->AddSprite(sprite);
    sprite->m_Name = words[1].c_str();
    if (words.size() == 4)
    {
        sprite->m_nValue1 = int32_t(Number(words[2], line, INT32_MIN, INT32_MAX, "value"));
        sprite->m_nValue2 = int32_t(Number(words[3], line, INT32_MIN, INT32_MAX, "value"));
    }
    return true;
}

SprSDK::CSprSprite* CSpriteReferences::Find(const std::string& reference, int line) const
{
    // Without '@', at is npos, substr(0, npos) is the whole reference, and every file is searched.
    const size_t at = reference.find('@');
    const std::string name = reference.substr(0, at);
    SprSDK::CSprSprite* found = nullptr;
    for (SprSDK::CSprSpriteFile* file : m_Library.GetFiles())
    {
        if (at != std::string::npos && file->m_Name != Engine::CString(reference.substr(at + 1).c_str()))
            continue;
        SprSDK::CSprSprite* sprite = file->FindSprite(name.c_str());
        if (!sprite)
            continue;
        // A name found in two searched files throws rather than picking one; naming the file
        // narrows the search.
        if (found)
            throw CException("line %d: sprite '%s' is in more than one file: name its file with '@'", line, name.c_str());
        found = sprite;
    }
    if (!found)
        throw CException("line %d: no sprite '%s'", line, reference.c_str());
    return found;
}

void CSpriteReferences::Describe(const SprSDK::CSprSpriteLib& library, std::ostream& text)
{
    for (const SprSDK::CSprSpriteFile* entry : library.GetFiles())
    {
        text << "file " << entry->m_Name.GetString() << "\n";
        for (const SprSDK::CSprSprite* sprite : entry->GetSprites())
        {
            text << "sprite " << sprite->GetName().GetString();
            // The numbers are written only when one differs from -1, so a sprite with both at -1
            // is written back as a bare name.
            if (sprite->m_nValue1 != -1 || sprite->m_nValue2 != -1)
                text << " " << sprite->m_nValue1 << " " << sprite->m_nValue2;
            text << "\n";
        }
    }
}

std::string CSpriteReferences::Name(const SprSDK::CSprSpriteLib& library, const SprSDK::CSprSprite& sprite)
{
    int uses = 0;
    for (const SprSDK::CSprSpriteFile* entry : library.GetFiles())
        uses += entry->FindSprite(sprite.GetName().GetString()) ? 1 : 0;
    std::string name = sprite.GetName().GetString();
    if (uses > 1)
        name += std::string("@") + sprite.GetFile()->m_Name.GetString();
    return name;
}

} // namespace BuildText
