#pragma once
// What the text descriptions of the builders share (mapbuild, placebuild): statements of
// blank-separated words one a line ('#' starts a comment line), numbers in decimal or 0x
// hexadecimal with their range, and the sprite references of a document's sprite library:
//   file spr/tiles.spr          a sprite file of the library
//   sprite wall [value1 value2] a reference to a sprite of the last file (the two numbers the
//                               library carries, -1 when left out)
// A reference is named by its name, followed by "@" and its file's name when two files have a
// reference of that name. Errors are Engine::CException "line %d: ...".

#include "placesdk/SprSpriteLib.h"

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace BuildText
{

std::vector<std::string> Words(const std::string& line);
// Calls `statement` for every line with words that is not a comment, with its words and number.
void ForEachStatement(const std::string& description,
                      const std::function<void(const std::vector<std::string>&, int)>& statement);
long long Number(const std::string& text, int line, long long low, long long high, const char* what);
double Real(const std::string& text, int line, const char* what);
// Throws unless the statement has from `low` to `high` arguments after its keyword.
void Arguments(const std::vector<std::string>& words, size_t low, size_t high, int line);

class CSpriteReferences
{
public:
    explicit CSpriteReferences(SprSDK::CSprSpriteLib& library) : m_Library(library) {}

    // The statements "file" and "sprite"; false for other keywords.
    bool Statement(const std::vector<std::string>& words, int line);
    // The reference of a name (with "@file" when needed).
    SprSDK::CSprSprite* Find(const std::string& reference, int line) const;

    // The "file" and "sprite" statements of a library, and the name by which each reference is
    // written ("name" or "name@file").
    static void Describe(const SprSDK::CSprSpriteLib& library, std::ostream& text);
    static std::string Name(const SprSDK::CSprSpriteLib& library, const SprSDK::CSprSprite& sprite);

private:
    SprSDK::CSprSpriteLib& m_Library;
    SprSDK::CSprSpriteFile* m_pFile = nullptr;
};

} // namespace BuildText
