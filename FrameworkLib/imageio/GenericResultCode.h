#pragma once

#include <cstdint>

// Outcome of an image read or write. Codes below Failed count as success.
namespace GenericResultCode
{
enum ResultCode : int32_t
{
    Succeeded = 0,
    SucceededWithInfo = 1,
    Failed = 2,
    Aborted = 3
};
}
