#pragma once
// The application's locale service: the locale manager of engine/controls behind the interface
// the application's start-up drives (ApplicationServices.h).

#include "engine/app/ApplicationServices.h"
#include "engine/controls/LocaleManager.h"

namespace Engine
{

class CLocaleService : public ILocaleService
{
public:
    // The font the controls draw their check and radio indicators, caption boxes and scroll arrows
    // with, when the locale has it; its glyph sprite lives in SYMBOL_FONT_FILE.
    static constexpr const char* SYMBOL_FONT_ID = "controls_symbol_font";
    static constexpr const char* SYMBOL_FONT_FILE = "spr/fonts.spr";

    void Load(const char* fileName) override { m_Manager.Load(fileName); }
    // The language the file made active; empty when it named none.
    CString GetDefaultLocale() override { return m_Manager.GetActiveLocaleName(); }
    bool HasLocale(const char* name) override { return m_Manager.HasLocale(name); }
    void SetActiveLocale(const char* name) override { m_Manager.SetActiveLocale(name); }
    void FreeInactiveLocales() override { m_Manager.FreeInactiveLocales(); }
    int GetLocaleCount() override { return m_Manager.GetLocaleCount(); }
    bool HasString(const char* id) override { return m_Manager.HasString(id); }
    CString FindString(const char* id) override { return m_Manager.FindString(id); }

    CLocaleManager& GetManager() { return m_Manager; }

private:
    CLocaleManager m_Manager;
};

} // namespace Engine
