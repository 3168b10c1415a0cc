#pragma once
// The particle library's exceptions, thrown by value and caught by reference. A graphics
// exception is a particle exception too: a handler for CZeltException catches both.

namespace ZeltParticles
{

class CZeltException
{
public:
    // No message: GetExceptionMessage returns null.
    CZeltException();
    // The message formatted printf-style. Texts from outside (file names, emitter names) go in
    // as arguments, never as the format.
    explicit CZeltException(const char* format, ...) __attribute__((format(printf, 2, 3)));
    CZeltException(const CZeltException& other);
    CZeltException& operator=(const CZeltException& other);
    virtual ~CZeltException();

    // The message, or null when the formatted text was empty.
    const char* GetExceptionMessage() const { return m_pMessage; }

protected:
    void SetMessage(const char* text);

private:
    char* m_pMessage = nullptr;
};

namespace ZeltGraphics
{

// A failed device call: the message of the operation and the device's negative result (or -1).
class CZeltGraphicsException : public CZeltException
{
public:
    CZeltGraphicsException(int resultCode, const char* format, ...) __attribute__((format(printf, 3, 4)));
    int GetResultCode() const { return m_nResultCode; }

private:
    int m_nResultCode;
};

} // namespace ZeltGraphics

} // namespace ZeltParticles
