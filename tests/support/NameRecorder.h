#pragma once
// Records the names the engine's lookups are asked for while it is installed as the name observer,
// one "kind scope name" line each ("sprite spr/common.spr cursor", "file  xml/game.xml"), a
// probe's kind marked with a '?'. Installed by its constructor, removed by its destructor.

#include "engine/core/NameObserver.h"

#include <mutex>
#include <string>
#include <vector>

namespace Tests
{

class CNameRecorder : public Engine::INameObserver
{
public:
    CNameRecorder() { Engine::SetNameObserver(this); }
    ~CNameRecorder() override { Engine::SetNameObserver(nullptr); }
    CNameRecorder(const CNameRecorder&) = delete;
    CNameRecorder& operator=(const CNameRecorder&) = delete;

    void OnNameAsked(const char* kind, const char* scope, const char* name, bool probe) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Lines.push_back(std::string(kind) + (probe ? "?" : "") + " " + scope + " " + name);
    }

    // The lines recorded since the last time, and the record emptied.
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<std::string> taken;
        taken.swap(m_Lines);
        return taken;
    }

private:
    std::mutex m_Mutex;
    std::vector<std::string> m_Lines;
};

} // namespace Tests
