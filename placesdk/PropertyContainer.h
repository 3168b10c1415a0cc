#pragma once
// Objects that carry custom property values (documents, layers, place objects) offer them to a
// visitor: a document hands over its own values and its layers', a group its own and its
// children's.

namespace PlaceSDK
{

class CCustomPropertyValues;

class IPlaceCustomPropertyVisitor
{
public:
    virtual void Visit(CCustomPropertyValues& values) = 0;

protected:
    ~IPlaceCustomPropertyVisitor() = default;
};

class IPlaceCustomPropertyValuesContainer
{
public:
    virtual void EnumPropertyContainers(IPlaceCustomPropertyVisitor& visitor) = 0;

protected:
    ~IPlaceCustomPropertyValuesContainer() = default;
};

} // namespace PlaceSDK
