// "Settings.xml": the hand-edited start-up settings and their number readers.
#include "engine/app/StdApplication.h"
#include "engine/core/Log.h"
#include "engine/core/XMLFile.h"
#include "platform/kernel/Runtime.h"

#include <cmath>
#include <cstdint>

namespace Engine
{

namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "On" 1, "Off" 0 (ignoring case); anything else leaves the value, and is logged.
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
    else
        CLog::GetInstance().WriteWarning("Settings.xml : %s '%s' ignored (neither On nor Off) : the default is kept",
                                         name, text);
}

// True when the attribute was there and held a number.
bool ReadInt(const CXMLAttrList& attributes, const char* name, int& value)
{
    const int index = attributes.FindAttribute(name);
    if (index < 0)
        return false;
    int position = 0;
    return ParseDecimalInt(attributes.GetAt(index).GetValue().GetString(), position, value);
}

// Root attribute "timer_multiplier": a finite number above 0, held to its range.
void ReadTimerMultiplier(const CXMLAttrList& attributes, double& multiplier)
{
    const int index = attributes.FindAttribute("timer_multiplier");
    if (index < 0)
        return;
    const char* text = attributes.GetAt(index).GetValue().GetString();
    int position = 0;
    double value = 0.0;
    CLog& log = CLog::GetInstance();
    if (!ParseDecimalDouble(text, position, value) || !std::isfinite(value) || value <= 0.0)
    {
        log.WriteWarning("Settings.xml : timer_multiplier '%s' refused (not a finite number above 0) : %g kept", text,
                         multiplier);
        return;
    }
    if (value < MIN_TIMER_MULTIPLIER || value > MAX_TIMER_MULTIPLIER)
    {
        const double bounded = value < MIN_TIMER_MULTIPLIER ? MIN_TIMER_MULTIPLIER : MAX_TIMER_MULTIPLIER;
        log.WriteWarning("Settings.xml : timer_multiplier %g out of range [%g, %g] : %g used", value,
                         MIN_TIMER_MULTIPLIER, MAX_TIMER_MULTIPLIER, bounded);
        value = bounded;
    }
    multiplier = value;
}

// "min_fps": a number above MAX_MIN_FPS is held to it; one of 0 or below is left for Init to
// ignore, and said so.
void ReadMinFps(const CXMLAttrList& attributes, int& fps)
{
    if (!ReadInt(attributes, "min_fps", fps))
        return;
    CLog& log = CLog::GetInstance();
    if (fps <= 0)
        log.WriteWarning("Settings.xml : min_fps %d ignored (not above 0)", fps);
    else if (fps > MAX_MIN_FPS)
    {
        log.WriteWarning("Settings.xml : min_fps %d out of range [1, %d] : %d used", fps, MAX_MIN_FPS, MAX_MIN_FPS);
        fps = MAX_MIN_FPS;
    }
}

// A number of `name` in [minimum, maximum]; a text that is not a number and a number outside the
// range alike leave the value as it was (the default), and are logged.
void ReadBoundedInt(const CXMLAttrList& attributes, const char* name, int minimum, int maximum, int& value)
{
    const int index = attributes.FindAttribute(name);
    if (index < 0)
        return;
    const char* text = attributes.GetAt(index).GetValue().GetString();
    int position = 0;
    int number = 0;
    CLog& log = CLog::GetInstance();
    if (!ParseDecimalInt(text, position, number))
        log.WriteWarning("Settings.xml : %s '%s' refused (not a number) : the default is kept", name, text);
    else if (number < minimum || number > maximum)
        log.WriteWarning("Settings.xml : %s %d out of range [%d, %d] : the default is kept", name, number, minimum,
                         maximum);
    else
        value = number;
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
    CLog& log = CLog::GetInstance();
    // A document that does not parse to its end is not used at all, not even the part before the
    // error.
    if (!document.GetError().IsEmpty() || !root)
    {
        log.WriteWarning("Settings.xml : ignored, it does not parse (%s) : every setting keeps its default",
                         document.GetError().IsEmpty() ? "no element" : document.GetError().GetString());
        return;
    }

    const CXMLAttrList& rootAttributes = root->GetAttributes();
    ReadTimerMultiplier(rootAttributes, settings.m_fTimerMultiplier);

    if (const CXMLElement* graphics = root->FindChild("graphics"))
    {
        const CXMLAttrList& attributes = graphics->GetAttributes();
        const int driver = attributes.FindAttribute("driver");
        if (driver >= 0)
        {
            const char* name = attributes.GetAt(driver).GetValue().GetString();
            settings.m_pDriver = application.FindGraphicsDriver(name);
            if (!settings.m_pDriver)
                log.WriteWarning("Settings.xml : graphics driver '%s' ignored (no such driver) : the drivers are tried "
                                 "in their order",
                                 name);
        }
        ReadSwitch(attributes, "fullscreen_topmost", settings.m_nFullScreenTopmost);
        ReadSwitch(attributes, "fullscreen", settings.m_nFullScreen);
        ReadSwitch(attributes, "vsynch", settings.m_nVSynch);
        ReadSwitch(attributes, "bpp32", settings.m_nBpp32);
        ReadMinFps(attributes, settings.m_nMinFps);
        ReadBoundedInt(attributes, "max_fps", 1, MAX_MAX_FPS, settings.m_nMaxFps);
        ReadBoundedInt(attributes, "window_width", 1, MAX_WINDOW_SIDE, settings.m_nWindowWidth);
        ReadBoundedInt(attributes, "window_height", 1, MAX_WINDOW_SIDE, settings.m_nWindowHeight);
    }

    application.ReadSettings(settings, *root);
}

} // namespace Engine
