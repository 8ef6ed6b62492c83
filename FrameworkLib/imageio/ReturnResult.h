#pragma once

#include "GenericResultCode.h"

// The typed outcome of an operation: a generic code plus success information,
// fail reason and fail detail, each from its own enumeration. A zero detail
// means that none is given. Operations start from {Failed, 0, 0, 0}.
template <typename Code, typename SuccessInfo, typename FailReason, typename FailInfo>
class ReturnResult
{
public:
    explicit ReturnResult(Code c = static_cast<Code>(GenericResultCode::Failed),
                          SuccessInfo s = static_cast<SuccessInfo>(0),
                          FailReason r = static_cast<FailReason>(0),
                          FailInfo f = static_cast<FailInfo>(0))
        : code(c), successInfo(s), failReason(r), failInfo(f)
    {
    }
    ReturnResult(ReturnResult const&) = default;
    ReturnResult& operator=(ReturnResult const&) = default;
    virtual ~ReturnResult() = default;

    virtual bool Succeeded() const { return static_cast<int>(code) < 2; }

    void set(Code c,
             SuccessInfo s = static_cast<SuccessInfo>(0),
             FailReason r = static_cast<FailReason>(0),
             FailInfo f = static_cast<FailInfo>(0))
    {
        code = c;
        successInfo = s;
        failReason = r;
        failInfo = f;
    }
    // Code Failed with the given reason and detail; success information cleared.
    void fail(FailReason r = static_cast<FailReason>(0), FailInfo f = static_cast<FailInfo>(0))
    {
        set(static_cast<Code>(GenericResultCode::Failed), static_cast<SuccessInfo>(0), r, f);
    }

    bool operator==(ReturnResult const& o) const
    {
        return code == o.code && successInfo == o.successInfo && failReason == o.failReason && failInfo == o.failInfo;
    }
    bool operator!=(ReturnResult const& o) const { return !(*this == o); }

    Code code;
    SuccessInfo successInfo;
    FailReason failReason;
    FailInfo failInfo;
};
