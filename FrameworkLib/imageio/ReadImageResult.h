#pragma once

#include "GenericResultCode.h"
#include "ReadImageFailInfo.h"
#include "ReadImageFailReason.h"
#include "ReadImageSuccessInfo.h"
#include "ReturnResult.h"

#include <QString>

// The outcome of an image read. Callers judge a read by its code, never by
// whether the output buffer is set.
class ReadImageResult : public ReturnResult<GenericResultCode::ResultCode, ReadImageSuccessInfo::Info,
                                            ReadImageFailReason::Reason, ReadImageFailInfo::Info>
{
public:
    using ReturnResult::ReturnResult;

    // The media file validity this outcome stands for: 0 when it succeeded;
    // otherwise by the fail detail: unsupported layout 6, missing file 4, out
    // of memory 7, no composite 11, refused in host mode 12, anything else 3
    // (unreadable).
    virtual int validityCode() const;
    // Why it failed, in a few words for the log ("its header is unreadable",
    // "unsupported colour layout"); empty when it succeeded.
    QString failureText() const;

    // The reader's own words for why, where it has them (the memory a
    // refused decode needs); empty otherwise.
    QString failureDetail;
};
