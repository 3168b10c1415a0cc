#pragma once
// The names the game asks its data for, told to one observer: the file layer (every file opened by
// name), the place files (layers and objects), the sprite files (sprites), the locale (strings and
// fonts) and the sound bank (parts, effects and music) each tell it the name they are asked to find,
// with the file it is looked for in. A tool that keeps a list of the names a data set must hold
// installs an observer while it runs the game; without one a lookup costs one pointer test.
//
// Depends on nothing; the observer is process-wide, installed and removed by its one owner.

#include <atomic>
#include <string>

namespace Engine
{

// Kinds of the names told, each with the scope it is looked for in.
namespace AskedName
{
// A file by its path ("spr/common.spr"); the scope is empty.
constexpr const char* FILE = "file";
// A layer of a place file (scope: the place file's path).
constexpr const char* LAYER = "layer";
// An object of a layer, "layer/object" (scope: the place file's path). The place files tell a
// layer or object looked for with FindLayer or FindObject as a probe, and once more as a name the
// caller needs when GetLayer or GetObject look for it.
constexpr const char* OBJECT = "object";
// A sprite of a sprite file (scope: the sprite file's resource name).
constexpr const char* SPRITE = "sprite";
// A part of the sound bank (scope: the bank's file).
constexpr const char* SOUND_PART = "sound part";
// An effect or a music track of a bank part, "part:id" (scope: the bank's file).
constexpr const char* SOUND = "sound";
// A string or a font of the locale (scope: the locale file).
constexpr const char* STRING = "string";
constexpr const char* FONT = "font";
} // namespace AskedName

class INameObserver
{
public:
    virtual ~INameObserver() = default;
    // A name looked for. `probe` is set when the caller only asks whether the name is there and
    // may do without it (HasString, HasFont, HasAnimSprite, FindLayer, FindObject).
    virtual void OnNameAsked(const char* kind, const char* scope, const char* name, bool probe) = 0;
};

namespace Detail
{
extern std::atomic<INameObserver*> g_pNameObserver;
}

// Installs the observer (null removes it); the caller keeps it alive while it is installed.
void SetNameObserver(INameObserver* observer);

// Tells the installed observer, if any, of a name looked for; null strings read as empty.
inline void NoteAskedName(const char* kind, const char* scope, const char* name, bool probe = false)
{
    if (INameObserver* observer = Detail::g_pNameObserver.load(std::memory_order_relaxed))
        observer->OnNameAsked(kind, scope ? scope : "", name ? name : "", probe);
}

// The same for a name inside a group ("layer/object", "part:id"): the two joined by the separator.
inline void NoteAskedName(const char* kind, const char* scope, const char* group, char separator, const char* name,
                          bool probe)
{
    if (Detail::g_pNameObserver.load(std::memory_order_relaxed))
        NoteAskedName(kind, scope, (std::string(group ? group : "") + separator + (name ? name : "")).c_str(), probe);
}

} // namespace Engine
