#pragma once
// The test program's reflected game classes, declared in the game stage before the engine's
// controls: a dialog that journals its initialisation and the commands it receives, a button and
// an edit without default styles of their own.

#include "engine/controls/Button.h"
#include "engine/controls/Dialog.h"
#include "engine/controls/Edit.h"

#include <vector>

namespace ControlsTest
{

class CJournalDialog : public Engine::Controls::CDialog
{
public:
    void OnInitDialog() override
    {
        ++m_nInitCount;
        m_nChildrenAtInit = static_cast<int>(GetChildren().size());
    }
    // Every command's control id, in order.
    bool OnCommand(int id, int) override
    {
        m_Commands.push_back(id);
        return true;
    }

    int m_nInitCount = 0;
    int m_nChildrenAtInit = -1;
    std::vector<int> m_Commands;
};

class CGameButton : public Engine::Controls::CButton
{
};

class CGameEdit : public Engine::Controls::CEditBase
{
};

} // namespace ControlsTest
