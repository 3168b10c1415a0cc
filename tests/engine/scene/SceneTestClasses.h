#pragma once
// Reflected classes of the scene tests: an animatable with two int properties, one with a text
// property no controller animates, and a small int key controller (the default controller of int
// in this test program; the engine's own declarations claim no int). The registration pass of the
// test program runs the scene's declarations and these.

#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/scene/Controller.h"
#include "engine/scene/KeyControl.h"

#include <string>
#include <vector>

namespace SceneTest
{

using Engine::CString;
using Engine::ref_ptr;
using Engine::Scene::CAnimatable;
using Engine::Scene::CController;

// Names the value type of the int controllers.
class IIntController
{
};

// An object with two animated int properties, "Width" and "Height" (in that order), whose
// sub-anims exist from its construction.
class CTestObject : public CAnimatable
{
public:
    CTestObject();
    ~CTestObject() override { --s_nLiveCount; }
    void SetWidth(int width) { m_nWidth = width; }
    int GetWidth() const { return m_nWidth; }
    void SetHeight(int height) { m_nHeight = height; }
    int GetHeight() const { return m_nHeight; }
    CString GetName() const override { return CString("TestObject"); }

    int m_nWidth = 0;
    int m_nHeight = 0;
    // Objects of the class alive now.
    static inline int s_nLiveCount = 0;
};

// An object with a text property "Label", a type without default controller; it makes no
// sub-anims of its own.
class CLabelObject : public CAnimatable
{
public:
    CLabelObject();
    void SetLabel(CString label) { m_Label = label; }
    CString GetLabel() const { return m_Label; }

    CString m_Label;
};

// An int key controller: the value of the last key at or before the time (the first key's before
// it, 0 without keys); one animated int property "Bias" of its own. Its archive form is the
// controller's followed by chunk 0x7E57 with the keys.
class CTestIntController : public CController, public Engine::Scene::IKeyControl, public IIntController
{
public:
    struct SKey : public Engine::Scene::IKey
    {
        int m_nValue = 0;
    };

    CTestIntController();
    ~CTestIntController() override;

    void GetValue(double time, Engine::Reflection::CValue& value) override;
    void SetValue(double time, const Engine::Reflection::CValue& value, int flag) override;
    bool Serialize(Engine::CArchive& archive, uint32_t version) override;
    int GetKeyCount() const override { return static_cast<int>(m_Keys.size()); }
    double GetKeyTime(int index) const override { return m_Keys[static_cast<size_t>(index)]->m_fTime; }
    void OffsetKeyValues(const Engine::Reflection::CValue& delta, bool selectedOnly) override;
    int InsertKey(Engine::Scene::IKey* key) override;
    void SortKeys() override;

    void SetBias(int bias) { m_nBias = bias; }
    int GetBias() const { return m_nBias; }
    int KeyValue(int index) const { return m_Keys[static_cast<size_t>(index)]->m_nValue; }
    void AddIntKey(double time, int value);

    std::vector<SKey*> m_Keys;
    int m_nBias = 0;
    int m_nGetValueCalls = 0;
    int m_nOffsetCalls = 0;
    static inline int s_nLiveCount = 0;
};

// Names the value type of the text controllers.
class ITextController
{
};

// A controller of text values that is no default controller: it yields its text at every time.
class CTextController : public CController, public ITextController
{
public:
    CTextController() { SetSelfValue(Engine::Reflection::CValue(this)); }
    void GetValue(double, Engine::Reflection::CValue& value) override { value = Engine::Reflection::CValue(m_Text); }
    void SetValue(double, const Engine::Reflection::CValue& value, int) override { m_Text = value.GetValue<CString>(); }

    CString m_Text;
};

// Records the messages an object receives and answers with a chosen result.
class CListener : public Engine::Scene::CReferenceTarget
{
public:
    explicit CListener(int answer = Engine::Scene::REF_CONTINUE) : m_nAnswer(answer) {}
    int NotifyRefChanged(Engine::Scene::CReferenceTarget*, int message) override
    {
        m_Messages.push_back(message);
        return m_nAnswer;
    }

    int m_nAnswer;
    std::vector<int> m_Messages;
};

// Holds a new controller and cuts its links at the end (its curve lists hold it).
template <class T>
struct SHeld
{
    ref_ptr<T> m_p;
    SHeld() : m_p(new T()) {}
    ~SHeld() { m_p->DeleteAllReferences(); }
    SHeld(const SHeld&) = delete;
    SHeld& operator=(const SHeld&) = delete;
    T* operator->() const { return m_p.Get(); }
    T* Get() const { return m_p.Get(); }
};

// A controller's value at a time, as a float.
inline float FloatAt(CController* controller, double time)
{
    Engine::Reflection::CValue value;
    controller->GetValue(time, value);
    return value.GetValue<float>();
}

// Bytes written by `write` into a storing archive.
template <class F>
std::vector<uint8_t> WriteBytes(F&& write)
{
    Engine::CMemoryFile file;
    Engine::CArchive archive(file, true);
    write(archive);
    const uint8_t* data = static_cast<const uint8_t*>(file.GetBuffer());
    return std::vector<uint8_t>(data, data + file.GetSize());
}

// Runs `read` over a loading archive of the bytes.
template <class F>
void ReadBytes(const std::vector<uint8_t>& bytes, F&& read)
{
    Engine::CMemoryFile file;
    file.Write(bytes.data(), static_cast<int>(bytes.size()));
    file.Seek(0, 0);
    Engine::CArchive archive(file, false);
    read(archive);
}

// The declarations of the classes above (test program's registration pass).
void RegisterTestClasses();

} // namespace SceneTest
