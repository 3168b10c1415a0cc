#pragma once
// The reflection of the place-specific custom property value classes: each of the seven declared
// classes gets its name ("PlaceSDK::CPlaceCustomPropertyEnum", ...), an equality-only comparator,
// a calculator that refuses everything, its own text formatter and parser (the text forms of
// CustomPropertyTypes.h), a default-value constructor, its pointer types and the conversion from
// an untyped pointer. The link class is not declared. RegisterCustomPropertyValueTypes is the
// place documents' contribution to the registration pass (stage REGISTRATION_PLACE_PROPERTIES).

#include "engine/reflection/Formatters.h"

namespace PlaceSDK
{

// Declares the seven classes in the order enum, flags, object, layer, scene, scene interval, file.
void RegisterCustomPropertyValueTypes();

// "%d" of the index.
class CPlaceCustomPropertyEnumTypeFormatter final : public Engine::Reflection::CTypeFormatter
{
public:
    void Format(Engine::CString& text, const Engine::Reflection::CValue& value, uint8_t options = 0) const override;
};
// As an int: the result is a signed integer value.
class CPlaceCustomPropertyEnumTypeParser final : public Engine::Reflection::CTypeParser
{
public:
    void Parse(Engine::Reflection::CValue& value, const Engine::CString& text) const override;
};

// "%d" of the bits (a set bit 31 reads as a negative number).
class CPlaceCustomPropertyFlagsTypeFormatter final : public Engine::Reflection::CTypeFormatter
{
public:
    void Format(Engine::CString& text, const Engine::Reflection::CValue& value, uint8_t options = 0) const override;
};
// Blanks, decimal digits without a sign (accumulated modulo 2^32), blanks: an unsigned 32-bit value.
class CPlaceCustomPropertyFlagsTypeParser final : public Engine::Reflection::CTypeParser
{
public:
    void Parse(Engine::Reflection::CValue& value, const Engine::CString& text) const override;
};

// "file:layer" followed by ":name" for every object name.
class CPlaceCustomPropertyObjectTypeFormatter final : public Engine::Reflection::CTypeFormatter
{
public:
    void Format(Engine::CString& text, const Engine::Reflection::CValue& value, uint8_t options = 0) const override;
};
// At least three components: file, layer and the object names.
class CPlaceCustomPropertyObjectTypeParser final : public Engine::Reflection::CTypeParser
{
public:
    void Parse(Engine::Reflection::CValue& value, const Engine::CString& text) const override;
};

// "file:layer".
class CPlaceCustomPropertyLayerTypeFormatter final : public Engine::Reflection::CTypeFormatter
{
public:
    void Format(Engine::CString& text, const Engine::Reflection::CValue& value, uint8_t options = 0) const override;
};
class CPlaceCustomPropertyLayerTypeParser final : public Engine::Reflection::CTypeParser
{
public:
    void Parse(Engine::Reflection::CValue& value, const Engine::CString& text) const override;
};

// "file:scene".
class CPlaceCustomPropertySceneTypeFormatter final : public Engine::Reflection::CTypeFormatter
{
public:
    void Format(Engine::CString& text, const Engine::Reflection::CValue& value, uint8_t options = 0) const override;
};
class CPlaceCustomPropertySceneTypeParser final : public Engine::Reflection::CTypeParser
{
public:
    void Parse(Engine::Reflection::CValue& value, const Engine::CString& text) const override;
};

// "file:scene:interval".
class CPlaceCustomPropertySceneIntervalTypeFormatter final : public Engine::Reflection::CTypeFormatter
{
public:
    void Format(Engine::CString& text, const Engine::Reflection::CValue& value, uint8_t options = 0) const override;
};
class CPlaceCustomPropertySceneIntervalTypeParser final : public Engine::Reflection::CTypeParser
{
public:
    void Parse(Engine::Reflection::CValue& value, const Engine::CString& text) const override;
};

// The file name itself; the parser takes the whole text (a colon stays part of the name).
class CPlaceCustomPropertyFileTypeFormatter final : public Engine::Reflection::CTypeFormatter
{
public:
    void Format(Engine::CString& text, const Engine::Reflection::CValue& value, uint8_t options = 0) const override;
};
class CPlaceCustomPropertyFileTypeParser final : public Engine::Reflection::CTypeParser
{
public:
    void Parse(Engine::Reflection::CValue& value, const Engine::CString& text) const override;
};

} // namespace PlaceSDK
