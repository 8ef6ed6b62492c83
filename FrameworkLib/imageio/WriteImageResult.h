#pragma once

#include "GenericResultCode.h"
#include "ReadImageSuccessInfo.h"
#include "ReturnResult.h"
#include "WriteImageFailInfo.h"
#include "WriteImageFailReason.h"

// The outcome of an image write; the success information table is shared with reads.
class WriteImageResult : public ReturnResult<GenericResultCode::ResultCode, ReadImageSuccessInfo::Info,
                                             WriteImageFailReason::Reason, WriteImageFailInfo::Info>
{
public:
    using ReturnResult::ReturnResult;
};
