#pragma once
// Small helpers for the reflection tests.

#include "engine/reflection/Exceptions.h"
#include "tests/support/ThrownMessage.h"

#include <string>
#include <utility>

namespace ReflectionTest
{

// The integer a call throws, or -1 when it throws none (other exceptions pass).
template <class F>
int ThrownInteger(F&& call)
{
    try
    {
        call();
    }
    catch (int value)
    {
        return value;
    }
    return -1;
}

// The message of the reflection exception a call throws.
template <class F>
std::string ThrownMessage(F&& call)
{
    return Tests::ThrownMessage<Engine::Reflection::CReflectionException>(std::forward<F>(call));
}

} // namespace ReflectionTest
