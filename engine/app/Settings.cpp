// "Settings.xml": the hand-edited start-up settings and their number readers.
#include "engine/app/StdApplication.h"
#include "engine/core/XMLFile.h"
#include "platform/kernel/Runtime.h"

#include <cstdint>

namespace Engine
{

namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "On" 1, "Off" 0 (ignoring case); anything else leaves the value.
void ReadSwitch(const CXMLAttrList& attributes, const char* name, int& value)
{
    const int index = attributes.FindAttribute(name);
    if (index < 0)
        return;
    const char* text = attributes.GetAt(index).GetValue().GetString();
    if (_stricmp(text, "On") == 0)
        value = 1;
    else if (_stricmp(text, "Off") == 0)
        value = 0;
}

void ReadInt(const CXMLAttrList& attributes, const char* name, int& value)
{
    const int index = attributes.FindAttribute(name);
    if (index < 0)
        return;
    int position = 0;
    ParseDecimalInt(attributes.GetAt(index).GetValue().GetString(), position, value);
}
} // namespace

bool ParseDecimalInt(const char* text, int& position, int& value)
{
    const int start = position;
    bool negative = false;
    if (text[position] == '-')
    {
        negative = true;
        ++position;
    }
    if (!IsDigit(text[position]))
    {
        position = start;
        return false;
    }
    // Unsigned, so that too many digits wrap instead of overflowing.
    uint32_t magnitude = 0;
    while (IsDigit(text[position]))
    {
        magnitude = magnitude * 10u + static_cast<uint32_t>(text[position] - '0');
        ++position;
    }
    value = static_cast<int>(negative ? 0u - magnitude : magnitude);
    return true;
}

bool ParseDecimalDouble(const char* text, int& position, double& value)
{
    int cursor = position;
    bool negative = false;
    if (text[cursor] == '-')
    {
        negative = true;
        ++cursor;
    }
    const bool integerDigits = IsDigit(text[cursor]);
    long double number = 0.0L;
    while (IsDigit(text[cursor]))
    {
        number = number * 10.0L + static_cast<long double>(text[cursor] - '0');
        ++cursor;
    }
    bool fractionDigits = false;
    if (text[cursor] == '.' && (integerDigits || IsDigit(text[cursor + 1])))
    {
        ++cursor;
        float factor = 1.0f;
        while (IsDigit(text[cursor]))
        {
            factor *= 0.1f;
            number += static_cast<long double>(text[cursor] - '0') * static_cast<long double>(factor);
            fractionDigits = true;
            ++cursor;
        }
    }
    if (!integerDigits && !fractionDigits)
        return false;
    value = static_cast<double>(negative ? -number : number);
    position = cursor;
    return true;
}

void ParseSettings(CAbstractFile& file, CApplication& application, CApplication::CSettings& settings)
{
    CXMLFile document;
    document.Parse(file);
    const CXMLElement* root = document.GetRoot();
    if (!root)
        return;

    const CXMLAttrList& rootAttributes = root->GetAttributes();
    const int multiplier = rootAttributes.FindAttribute("timer_multiplier");
    if (multiplier >= 0)
    {
        int position = 0;
        ParseDecimalDouble(rootAttributes.GetAt(multiplier).GetValue().GetString(), position,
                           settings.m_fTimerMultiplier);
    }

    if (const CXMLElement* graphics = root->FindChild("graphics"))
    {
        const CXMLAttrList& attributes = graphics->GetAttributes();
        const int driver = attributes.FindAttribute("driver");
        if (driver >= 0)
            settings.m_pDriver = application.FindGraphicsDriver(attributes.GetAt(driver).GetValue().GetString());
        ReadSwitch(attributes, "fullscreen_topmost", settings.m_nFullScreenTopmost);
        ReadSwitch(attributes, "fullscreen", settings.m_nFullScreen);
        ReadSwitch(attributes, "vsynch", settings.m_nVSynch);
        ReadSwitch(attributes, "bpp32", settings.m_nBpp32);
        ReadInt(attributes, "min_fps", settings.m_nMinFps);
        ReadInt(attributes, "max_fps", settings.m_nMaxFps);
        ReadInt(attributes, "window_width", settings.m_nWindowWidth);
        ReadInt(attributes, "window_height", settings.m_nWindowHeight);
    }

    application.ReadSettings(settings, *root);
}

} // namespace Engine
