#pragma once
// Small helpers of the place-document tests: the message of what a call throws, and a
// document with objects that hold sprite references (what place and map documents do), so that
// the reference visitors have something to visit.

#include "engine/core/Exception.h"
#include "placesdk/SprSpriteLib.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace PlaceTest
{

using Tests::ThrownMessage;

// A document whose objects are named slots holding one reference each.
class CSlotDocument : public SprSDK::CSpriteLibDoc
{
public:
    struct SSlot
    {
        std::string m_Name;
        SprSDK::CSprSprite* m_pSprite = nullptr;
    };

    void ReportError(const char* text) override { m_Errors.push_back(text ? text : ""); }
    void EnumSprites(SprSDK::CSprSpriteVisitor& visitor) override
    {
        for (SSlot& slot : m_Slots)
            if (slot.m_pSprite)
                visitor.Visit(slot.m_pSprite, nullptr);
    }
    Engine::CString DescribeSpriteUsers(const SprSDK::CSprSprite* sprite) override
    {
        std::string text;
        for (const SSlot& slot : m_Slots)
            if (slot.m_pSprite == sprite)
                text += (text.empty() ? "" : " ") + std::string("(Layer: 'main', Object: '") + slot.m_Name + "')";
        return Engine::CString(text.c_str());
    }

    std::vector<SSlot> m_Slots;
    std::vector<std::string> m_Errors;
};

} // namespace PlaceTest
