#pragma once
// The per-frame router between the frame loop and the game: every tick and render of a frame
// passes through a demo writer, so that a recorder could sit there. The only writer routes the
// calls to its application unchanged.

#include <memory>

namespace Engine
{

class CStdApplication;

class IStdApplicationDemoWriter
{
public:
    virtual ~IStdApplicationDemoWriter() = default;
    // After the input poll of a frame.
    virtual void OnFrameInput() = 0;
    virtual void BeginFrame() = 0;
    virtual void Tick(double time, double elapsed) = 0;
    virtual void BeforeTicks(double time, double elapsed) = 0;
    virtual void AfterTicks(double time, double elapsed) = 0;
    virtual bool Render() = 0;
};

// Owns one optional object for its writer (none here), deleted with it.
class CStdApplicationDemoBase
{
public:
    class CObject
    {
    public:
        virtual ~CObject() = default;
    };

    virtual ~CStdApplicationDemoBase() = default;

protected:
    std::unique_ptr<CObject> m_pObject;
};

class CStdApplicationDemoNullWriter : public IStdApplicationDemoWriter, public CStdApplicationDemoBase
{
public:
    explicit CStdApplicationDemoNullWriter(CStdApplication* application) : m_pApplication(application) {}

    void OnFrameInput() override {}
    void BeginFrame() override {}
    // The application's OnTick.
    void Tick(double time, double elapsed) override;
    // The application's OnBeforeTicks.
    void BeforeTicks(double time, double elapsed) override;
    // The application's OnAfterTicks.
    void AfterTicks(double time, double elapsed) override;
    // The application's RenderFrame.
    bool Render() override;

private:
    CStdApplication* m_pApplication;
};

} // namespace Engine
