#pragma once

#include "GenericResultCode.h"
#include "OutputFailure.h"
#include "ReadImageSuccessInfo.h"
#include "ReturnResult.h"
#include "WriteImageFailInfo.h"
#include "WriteImageFailReason.h"

#include <QString>

// The outcome of an image write; the success information table is shared with reads.
class WriteImageResult : public ReturnResult<GenericResultCode::ResultCode, ReadImageSuccessInfo::Info,
                                             WriteImageFailReason::Reason, WriteImageFailInfo::Info>
{
public:
    using ReturnResult::ReturnResult;

    // The file a successful write made: the destination asked for, or the
    // next free name beside it when the options keep existing files and the
    // name was taken meanwhile. Empty when the writer did not say.
    QString writtenPath;
    // What went wrong, in words, where the writer can say more than its code.
    QString failureDetail;

    // Fails for a source whose metadata cannot be read, naming it and why.
    void failForSourceMetadata(const QString& source, const QString& why)
    {
        fail(WriteImageFailReason::OutputFile, WriteImageFailInfo::SourceMetadataUnreadable);
        failureDetail = QStringLiteral("the metadata of %1 cannot be read: %2").arg(source, why);
    }

    // Fails for an output file that could not be made or written, with the
    // errno it met (0 when unknown) in words: a full disk says so.
    void failForOutputFile(WriteImageFailInfo::Info info, int error, const QString& destination)
    {
        fail(WriteImageFailReason::OutputFile, info);
        failureDetail = OutputFailure::text(error, destination);
    }
};
