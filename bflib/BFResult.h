#pragma once

#include <exception>
#include <new>

#include "RenderAbortException.h"
#include "RenderException.h"

// Status of an imaging or render operation. Codes: 0 success, 1 aborted,
// -108 out of memory, -1 any other failure.
class BFResult
{
public:
    static constexpr int kSuccess = 0;
    static constexpr int kAborted = 1;
    static constexpr int kOutOfMemory = -108;
    static constexpr int kFailure = -1;

    constexpr BFResult() = default;
    constexpr BFResult(int c) : code(c) {}

    constexpr bool Succeeded() const { return code == kSuccess; }
    constexpr bool operator==(BFResult const& o) const { return code == o.code; }
    constexpr bool operator!=(BFResult const& o) const { return code != o.code; }

    // 0 returns; 1 throws RenderAbortException; -108 std::bad_alloc; anything
    // else RenderException.
    void ThrowIfNotSucceeded() const
    {
        switch (code)
        {
        case kSuccess:
            return;
        case kAborted:
            throw RenderAbortException();
        case kOutOfMemory:
            throw std::bad_alloc();
        default:
            throw RenderException();
        }
    }

    // The status an exception stands for: abort 1, out of memory -108, any
    // other -1; no exception gives 0.
    static BFResult FromException(std::exception_ptr const& e)
    {
        if (!e)
            return BFResult(kSuccess);
        try
        {
            std::rethrow_exception(e);
        }
        catch (RenderAbortException const&)
        {
            return BFResult(kAborted);
        }
        catch (std::bad_alloc const&)
        {
            return BFResult(kOutOfMemory);
        }
        catch (...)
        {
            return BFResult(kFailure);
        }
    }

    // To be called inside a catch block.
    static BFResult FromCurrentException() { return FromException(std::current_exception()); }

    // Folds another task's status into this one. Precedence -108, -1, 1, 0;
    // codes this library does not produce count as -1.
    BFResult& Combine(BFResult const& other)
    {
        int const mine = Normalized(code);
        int const theirs = Normalized(other.code);
        code = Rank(theirs) > Rank(mine) ? theirs : mine;
        return *this;
    }

    static BFResult Combined(BFResult a, BFResult const& b) { return a.Combine(b); }

    int code = kSuccess;

private:
    static constexpr int Normalized(int c)
    {
        return (c == kSuccess || c == kAborted || c == kOutOfMemory) ? c : kFailure;
    }
    static constexpr int Rank(int c)
    {
        switch (c)
        {
        case kOutOfMemory:
            return 3;
        case kFailure:
            return 2;
        case kAborted:
            return 1;
        default:
            return 0;
        }
    }
};
