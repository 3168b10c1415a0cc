#pragma once
// The window that groups the controls of one layout: keyboard navigation among its children (Tab
// and Shift+Tab through the tab stops, the arrows to the nearest tab stop in their direction,
// Enter to the default button), and the first tab stop created takes the focus. A dialog built from
// a sprite object draws that sprite where the layout puts it, moved as far as the dialog has been
// moved. Game dialogs derive from it and find their controls in OnInitDialog.

#include "engine/controls/BaseControl.h"

namespace Engine
{
namespace Controls
{

class CDialog : public CBaseControl
{
public:
    static constexpr uint32_t DEFAULT_STYLE = 0;

    // The picture at the layout's place plus the moves made since, then the children.
    void Draw(CControlsDrawContext& context) override;
    bool OnEvent(CControlEvent& event) override;
    // Called once after every child of the dialog has been built.
    virtual void OnInitDialog() {}

    // The first tab item whose dialog code marks the default push button, or null.
    ref_ptr<CBaseControl> GetDefaultButton() const;
    // The tab item after (before) the focus when the focus is a child of this dialog and one
    // follows (precedes) it; else the first (last) tab item, or no focus when there is none.
    void FocusNextTabStop() { FocusTabStop(true); }
    void FocusPrevTabStop() { FocusTabStop(false); }

private:
    void FocusTabStop(bool forward);
    // Hands an Enter record to a live, enabled and active default button.
    void PressDefaultButton(CControlEvent& event);
    // The focus when it is a live child of this dialog, else null.
    CBaseControl* GetChildFocus() const;
};

} // namespace Controls
} // namespace Engine
