// "Settings.xml": the hand-edited start-up settings and their number readers.
#include "engine/app/StdApplication.h"
#include "engine/core/Log.h"
#include "engine/core/TextScan.h"
#include "engine/core/XMLFile.h"
#include "platform/kernel/Runtime.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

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

// Whether only whitespace follows the number that ends at `position`: the attribute keeps the
// blanks the file has around its value, and a number may be followed by them.
bool EndsAfterNumber(const CString& text, int position)
{
    SkipWhitespace(text, position);
    return position >= text.GetLength();
}

// The number of the attribute `name` into `number`: true for a number alone, an int can hold
// (an optional "-", digits, then at most whitespace). A text without digits, a number beyond an
// int and a number followed by other characters are logged and give false, so that the caller
// keeps its default; nothing wraps.
bool ReadInt(const CXMLAttrList& attributes, const char* name, int& number)
{
    const int index = attributes.FindAttribute(name);
    if (index < 0)
        return false;
    const CString& value = attributes.GetAt(index).GetValue();
    const char* text = value.GetString();
    int position = 0;
    bool outOfRange = false;
    const char* fault = nullptr;
    if (!ParseDecimalInt(text, position, number, &outOfRange))
        fault = "not a number";
    else if (outOfRange)
        fault = "outside an int's range";
    else if (!EndsAfterNumber(value, position))
        fault = "characters after the number";
    if (!fault)
        return true;
    CLog::GetInstance().WriteWarning("Settings.xml : %s '%s' refused (%s) : the default is kept", name, text, fault);
    return false;
}

// Root attribute "timer_multiplier": a finite number above 0, alone, held to its range.
void ReadTimerMultiplier(const CXMLAttrList& attributes, double& multiplier)
{
    const int index = attributes.FindAttribute("timer_multiplier");
    if (index < 0)
        return;
    const CString& written = attributes.GetAt(index).GetValue();
    const char* text = written.GetString();
    int position = 0;
    double value = 0.0;
    CLog& log = CLog::GetInstance();
    const char* fault = nullptr;
    if (!ParseDecimalDouble(text, position, value) || !std::isfinite(value) || value <= 0.0)
        fault = "not a finite number above 0";
    else if (!EndsAfterNumber(written, position))
        fault = "characters after the number";
    if (fault)
    {
        log.WriteWarning("Settings.xml : timer_multiplier '%s' refused (%s) : %g kept", text, fault, multiplier);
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
    int number = 0;
    if (!ReadInt(attributes, "min_fps", number))
        return;
    fps = number;
    CLog& log = CLog::GetInstance();
    if (fps <= 0)
        log.WriteWarning("Settings.xml : min_fps %d ignored (not above 0)", fps);
    else if (fps > MAX_MIN_FPS)
    {
        log.WriteWarning("Settings.xml : min_fps %d out of range [1, %d] : %d used", fps, MAX_MIN_FPS, MAX_MIN_FPS);
        fps = MAX_MIN_FPS;
    }
}

// A number of `name` in [minimum, maximum]; a text that is not a number alone (ReadInt) and a
// number outside the range alike leave the value as it was (the default), and are logged.
void ReadBoundedInt(const CXMLAttrList& attributes, const char* name, int minimum, int maximum, int& value)
{
    int number = 0;
    if (!ReadInt(attributes, name, number))
        return;
    if (number < minimum || number > maximum)
        CLog::GetInstance().WriteWarning("Settings.xml : %s %d out of range [%d, %d] : the default is kept", name,
                                         number, minimum, maximum);
    else
        value = number;
}
} // namespace

bool ParseDecimalInt(const char* text, int& position, int& value, bool* outOfRange)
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
    // The magnitude stops growing once it is beyond every int, so that no number of digits wraps.
    constexpr int64_t BEYOND = int64_t(INT_MAX) + 2;
    int64_t magnitude = 0;
    while (IsDigit(text[position]))
    {
        if (magnitude < BEYOND)
            magnitude = magnitude * 10 + (text[position] - '0');
        ++position;
    }
    const int64_t number = negative ? -magnitude : magnitude;
    const bool beyond = number < INT_MIN || number > INT_MAX;
    value = beyond ? (negative ? INT_MIN : INT_MAX) : static_cast<int>(number);
    if (outOfRange)
        *outOfRange = beyond;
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
    // Beyond the largest double the value is infinite (the conversion alone would be undefined).
    if (number > static_cast<long double>(std::numeric_limits<double>::max()))
        number = std::numeric_limits<long double>::infinity();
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
