#pragma once

#include "EasyTransfer.h"
#include "Masking.cl"

#include <QList>
#include <QVariant>

// The launches of the label painting kernels of ":kernels/Masking.cl". Every
// operation shares the calling thread's DrawMarkerStruct, which the caller
// fills right before each launch; the compiled operations live in the one
// process-wide cache of that record type (MaskingOperationKey names an entry).
class MaskingTransfer : public EasyTransfer<DrawMarkerStruct>
{
public:
    static constexpr int kAlgorithm = 4;

    explicit MaskingTransfer(char const* kernel)
        : EasyTransfer<DrawMarkerStruct>(QStringLiteral(":kernels/Masking.cl"), QString::fromLatin1(kernel),
                                         kAlgorithm, 1, 2)
    {
    }

    // The cache key: kernel source, kernel function and the two integer settings.
    QString MaskingOperationKey() const { return operationKey(); }
    // The cached operation of this kernel (made on first use).
    std::shared_ptr<GPOperation> cachedOperation() { return operation(operationKey()); }
};
