#pragma once
// The base of the game's fading dialogs, and the one way the screens open and close them.
//
// CPuzzleDlg adds to the engine dialog a half-second fade of its background picture: FadeIn and
// FadeOut only state a wish and make the dialog inactive (its controls then ignore input); the
// next Update turns a wish into an ease curve when none runs, and the tick after the curve has
// passed its end sets m_bFadedIn or m_bFadedOut, clears both wishes and makes the dialog active
// again. Owners poll those flags. Only the picture fades; the children are drawn as they are.
//
// The owners (main menu, story book, play screen) open a dialog with OpenPuzzleDialog and close it
// with ClosePuzzleDialog, which together hold the order every owner follows.

#include "engine/controls/Dialog.h"
#include "engine/core/Referenced.h"
#include "engine/scene/OneTimeCurves.h"

#include <functional>

namespace Engine
{
namespace Controls
{
class CControlsBuilder;
}
namespace Graphics
{
namespace PlaceFile
{
class CPlaceFile;
}
} // namespace Graphics
} // namespace Engine

// A time object or other counted object that is held and not yet released by its last strong
// reference: what the dialogs and screens test before they advance or read their curves.
inline bool IsLiveObject(const Engine::CReferenced* object)
{
    return object && object->GetRefCount() >= 1;
}

class CPuzzleDlg : public Engine::Controls::CDialog
{
public:
    // The length of a fade in seconds.
    static constexpr double FADE_DURATION = 0.5;

    CPuzzleDlg() = default;
    // Releases the fade curve, then the engine dialog.
    ~CPuzzleDlg() override;

    // Runs the fade; dialogs that override it call it.
    void Update(double time, double elapsed) override;
    // The background picture at the current opacity, then the children (never faded).
    void Draw(Engine::Controls::CControlsDrawContext& context) override;

    // Inactive, opacity 0, m_bFadedOut cleared, the fade-in wished for.
    void FadeIn();
    // Inactive, m_bFadedIn cleared, the fade-out wished for. Answers whether the wish was still
    // clear, so that an owner plays its closing sound once however often it asks.
    bool FadeOut();
    // How far the dialog is faded out, from 0 (fully shown) to 1, tested in this order: 0 once faded
    // in; 1 once faded out; while a curve runs, 1 - p fading in and p fading out (p the curve's time
    // progress clamped to 0 .. 1, 0 for no duration); else 1 with the fade-in wished for, 0 with
    // only the fade-out, 1 with neither.
    float GetFadeValue() const;
    // A fade curve exists and holds a strong reference.
    bool IsFadeRunning() const;

    float m_fAlpha = 1.0f;
    Engine::ref_ptr<Engine::KeyFramer::COneTimeEasyCurve<float>> m_pFadeCurve;
    BYTE m_bFadeInWanted = 0;
    BYTE m_bFadeOutWanted = 0;
    BYTE m_bFadedOut = 0;
    BYTE m_bFadedIn = 0;

protected:
    // The command store of the dialogs that only record their commands for the owner: the id goes
    // into the dialog's command field and the command counts as handled, whatever it is.
    static bool StoreCommand(int& command, int id)
    {
        command = id;
        return true;
    }
};

// Opens a game dialog from the named layer of a place file, in the owners' order: the layer (a
// missing one throws), the controls built by `builder` under the desktop of its controls manager
// (the layer's first object names the dialog class; OnInitDialog runs at the end), the reference
// kept in `slot`, `prepare` (the owner's fonts, texts and other state), modal when `modal` is set,
// and the fade-in started when `fadeIn` is set. Returns the dialog; null (with nothing kept) when
// the layer's class is not a CPuzzleDlg, which is then destroyed again.
CPuzzleDlg* OpenPuzzleDialog(Engine::ref_ptr<CPuzzleDlg>& slot, Engine::Controls::CControlsBuilder& builder,
                             Engine::Graphics::PlaceFile::CPlaceFile& file, const char* layer, bool modal,
                             bool fadeIn, const std::function<void(CPuzzleDlg&)>& prepare = {});

// The closing half of the protocol, called by the owner each tick once the dialog's command asks
// to close: the first call starts the fade-out (and answers true, the moment to play a closing
// sound); once m_bFadedOut is set the dialog is destroyed and `slot` emptied. A slot without a
// live dialog is emptied and answers false.
bool ClosePuzzleDialog(Engine::ref_ptr<CPuzzleDlg>& slot);
