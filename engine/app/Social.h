#pragma once
// The hook through which a platform's social service (leaderboards, achievements) would reach the
// game. This system has no such service: the standard application always holds the void one,
// which accepts every call and reports nothing.

namespace Engine
{

class CStdApplication;

namespace Social
{

class ISocial
{
public:
    virtual ~ISocial() = default;
    virtual void Init(void* context) = 0;
    virtual void Update() = 0;
    virtual bool IsAvailable() = 0;
    virtual void SubmitScore(int board, int score, int flags) = 0;
    virtual void ReportProgress(double done, double total) = 0;
    virtual void ReportTime(double time, double elapsed) = 0;
    virtual bool IsSignedIn() = 0;
    // Passes the service's pending event to the application's social-event hook.
    virtual void RaisePendingEvent() = 0;
    virtual void SetApplication(CStdApplication* application) = 0;
};

class CVoidSocial : public ISocial
{
public:
    explicit CVoidSocial(CStdApplication* application = nullptr) : m_pApplication(application) {}

    void Init(void*) override {}
    void Update() override {}
    bool IsAvailable() override { return false; }
    void SubmitScore(int, int, int) override {}
    void ReportProgress(double, double) override {}
    void ReportTime(double, double) override {}
    bool IsSignedIn() override { return false; }
    // The hook hears event 0 when an application is set.
    void RaisePendingEvent() override;
    void SetApplication(CStdApplication* application) override { m_pApplication = application; }

private:
    CStdApplication* m_pApplication;
};

} // namespace Social
} // namespace Engine
