/*
 * Test doubles for the particle library's emitter and file interfaces. CScriptedFile makes a
 * CScriptedEmitter for each name in its set and throws CZeltException for any other name. Each
 * emitter is named after its definition plus a creation index, and shares the file's journal and
 * live counter. Each emitter appends "name.call" entries for Move, Prepare and RenderAll to that
 * journal, and adds to the counter while it exists. Tests set m_bHasParticles and m_nDrawn to
 * script what an emitter reports, and the remaining overrides return fixed neutral values. The
 * journal and counter must outlive every file and emitter that points at them.
 */
#pragma once
// Doubles of the particle library's running emitter and loaded file for the tests of the engine's
// emitters: the emitter notes the frame calls it receives and reports particles as the test says;
// the file makes such emitters for the names it knows.

#include "particles/ZeltParticles.h"
#include "tests/engine/graphics/GraphicsTestSupport.h"

#include <set>
#include <string>
#include <vector>

namespace ParticleTest
{

class CScriptedEmitter : public ZeltParticles::IZeltParticleEmitter
{
public:
    // journal and live must not be null; they are dereferenced at once and on every noted call.
    CScriptedEmitter(std::string name, std::vector<std::string>* journal, int* live)
        : m_Name(std::move(name)), m_pJournal(journal), m_pLive(live)
    {
        // Construction adds one and destruction takes one away, so *live equals the emitters not
        // yet destroyed.
        ++*m_pLive;
    }
    ~CScriptedEmitter() override { --*m_pLive; }

    void Move(float time, float timeStep, float x, float y, float z, bool emit) override
    {
        m_LastMove[0] = x;
        m_LastMove[1] = y;
        m_LastMove[2] = z;
        // Each entry has the form "dot0.Move(1,0.5,2,3,0,1)" for time 1, step 0.5, position
        // (2,3,0) and emit true: %g drops trailing zeros and %d prints the bool as 0 or 1.
        Note(GraphicsTest::Text("Move(%g,%g,%g,%g,%g,%d)", time, timeStep, x, y, z, emit));
    }
    void Prepare(float time, float timeStep) override { Note(GraphicsTest::Text("Prepare(%g,%g)", time, timeStep)); }
    int RenderAll() override
    {
        Note("RenderAll");
        // Reports the count the test put in m_nDrawn.
        return m_nDrawn;
    }
    bool HasParticles() const override { return m_bHasParticles; }
    void SetCreationCallback(ZeltParticles::ParticleCreationCallback function, void* context) override
    {
        m_pCallback = function;
        m_pContext = context;
    }

    void Reset() override {}
    int Render(int, bool) override { return 0; }
    void MoveAtStoredPosition(float, float) override {}
    bool Is3D() const override { return false; }
    const char* GetName() const override { return nullptr; }
    void SetMatrix(const float[3][4]) override {}
    void SetTransform(const float[3][4]) override {}
    void SetWind(float, float, float) override {}
    void GetWind(float& x, float& y, float& z) const override { x = y = z = 0; }
    void SetColor(float, float, float, float) override {}
    void GetColor(float& r, float& g, float& b, float& a) const override { r = g = b = a = 1; }
    void SetColorMultiplier(float, float, float, float) override {}
    void GetColorMultiplier(float& r, float& g, float& b, float& a) const override { r = g = b = a = 1; }
    // One particle while m_bHasParticles is set, none otherwise, so it agrees with HasParticles.
    int GetParticleCount() const override { return m_bHasParticles ? 1 : 0; }
    void AddDeflector(ZeltParticles::IZeltDeflector*) override {}
    void SetOffset(float, float, float) override {}
    void GetOffset(float& x, float& y, float& z) const override { x = y = z = 0; }
    void SetScale(float) override {}
    float GetScale() const override { return 1; }
    void SetUserData(uint32_t) override {}
    uint32_t GetUserData() const override { return 0; }
    float GetTimeOffset() const override { return 0; }
    bool AnyLayerActive() const override { return false; }
    float GetBoundingRadius() const override { return 0; }

    std::string m_Name;
    bool m_bHasParticles = false;
    int m_nDrawn = 0;
    ZeltParticles::ParticleCreationCallback m_pCallback = nullptr;
    void* m_pContext = nullptr;
    // The position of the last Move.
    float m_LastMove[3] = {};

private:
    // Prefixes the call with this emitter's name, so entries from several emitters in one journal
    // stay distinguishable.
    void Note(const std::string& call) { m_pJournal->push_back(m_Name + "." + call); }

    std::vector<std::string>* m_pJournal;
    int* m_pLive;
};

// A loaded file whose definitions are the given names; every emitter it makes is listed.
class CScriptedFile : public ZeltParticles::IZeltFile
{
public:
    explicit CScriptedFile(std::set<std::string> names, std::vector<std::string>* journal, int* live)
        : m_Names(std::move(names)), m_pJournal(journal), m_pLive(live)
    {
    }

    ZeltParticles::IZeltParticleEmitter* CreateEmitter(const char* name) override
    {
        // An unknown name throws before an emitter is constructed, so m_Made and the live count
        // stay unchanged.
        if (!m_Names.count(name))
            throw ZeltParticles::CZeltException("Unable to find Zelt emitter '%s'", name);
        // The suffix is the count already made by this file, so the first emitter is "dot0" and
        // the next is "dot1", even when it is made for a different name.
        auto* emitter = new CScriptedEmitter(name + std::to_string(m_Made.size()), m_pJournal, m_pLive);
        m_Made.push_back(emitter);
        return emitter;
    }
    void CreateTextures() override {}
    void DestroyTextures() override {}
    void InvalidateTextures() override {}
    // Counts the known names, not the emitters made.
    int GetEmitterCount() const override { return int(m_Names.size()); }
    const ZeltParticles::IZeltParticleEmitter* FindEmitter(const char*) const override { return nullptr; }
    const ZeltParticles::IZeltParticleEmitter* GetEmitter(int) const override { return nullptr; }

    // Every emitter made, in order (valid while it lives).
    std::vector<CScriptedEmitter*> m_Made;

private:
    std::set<std::string> m_Names;
    std::vector<std::string>* m_pJournal;
    int* m_pLive;
};

} // namespace ParticleTest
