#pragma once
// The user data of document objects: one pointer-sized word that the object's owner sets (a map
// document points it at its map file, a map layer at itself) and the document never reads.

namespace PlaceSDK
{

class CUserDataProvider
{
public:
    void* GetUserData() const { return m_pUserData; }
    void SetUserData(void* data) { m_pUserData = data; }

protected:
    ~CUserDataProvider() = default;

private:
    void* m_pUserData = nullptr;
};

} // namespace PlaceSDK
