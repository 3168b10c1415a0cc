#pragma once
// The message of the exception a call throws, for tests that compare error texts.
#include "engine/core/Exception.h"

#include <string>

namespace Tests
{

// The message of the EXCEPTION that `call` throws; "<nothing thrown>" when it returns and
// "<other exception>" when something else is thrown.
template <class EXCEPTION = Engine::CException, class CALL>
std::string ThrownMessage(CALL&& call)
{
    try
    {
        call();
    }
    catch (const EXCEPTION& error)
    {
        return error.GetMessage().GetString();
    }
    catch (...)
    {
        return "<other exception>";
    }
    return "<nothing thrown>";
}

} // namespace Tests
