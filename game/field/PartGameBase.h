#pragma once
// What the field reads of the play screen. The play screen (game/screens) derives from this class
// and fills these members; field tests use the class itself as the screen.

#include "engine/core/Referenced.h"
#include "engine/placefile/PlaceFile.h"
#include "engine/sound/SampleBank.h"
#include "engine/sprites/Font.h"

namespace Engine
{
namespace Controls
{
class CBaseControl;
}
} // namespace Engine

class CPartGameBase
{
public:
    CPartGameBase() : m_bShowCursor(m_bOwnShowCursor) {}
    virtual ~CPartGameBase() {}
    CPartGameBase(const CPartGameBase&) = delete;
    CPartGameBase& operator=(const CPartGameBase&) = delete;

    // The sound bank part "game" of the screen, which plays every field sound.
    Engine::ref_ptr<Engine::Sound::CSampleBankPart> GetSoundPart() const { return m_pSoundPart; }
    // The level layout ("place/level%d.place").
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> GetLevelPlace() const { return m_pLevelPlace; }

    Engine::ref_ptr<Engine::Sound::CSampleBankPart> m_pSoundPart;
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> m_pLevelPlace;
    // The menu control of the heads-up display.
    Engine::Controls::CBaseControl* m_pTopMenuDlg = nullptr;
    // Progress of the items' appearance at the level start.
    float m_fItemsAppear = 0.0f;
    // The field takes input.
    bool m_bAcceptInput = false;
    // End-room flag: the room step ends the room at once.
    bool m_bActionConfirmed = false;
    // Room-view flag.
    bool m_bPackEndScene = false;
    // Pointer flag of the heads-up display: the screen's own cursor flag (the play screen's cursor
    // flag of its screen base; a flag of this object's own when it stands alone).
    bool& m_bShowCursor;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pDialogFont;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pRoomDialogFont;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pStartFont;

protected:
    // The play screen hands over the cursor flag of its screen base.
    explicit CPartGameBase(bool& showCursor) : m_bShowCursor(showCursor) {}

private:
    bool m_bOwnShowCursor = false;
};
