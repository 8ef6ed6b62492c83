// The privileged helper's arguments, which any process of the user may hand
// it: NUL-separated words, checked for a helper that lies in a prefix
// without an install record, so no request may be allowed but the package's
// removal from the package's own helper, and nothing on disk is touched.
#include "FuzzSupport.h"
#include "HelperCaller.h"
#include "PrivilegedRequest.h"

#include <QStringList>

#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    QStringList arguments;
    for (const QByteArray& word : bytes.split('\0'))
        arguments.append(QString::fromUtf8(word));
    for (const QString& prefix : {QStringLiteral("/nonexistent-fuzz-prefix"), QStringLiteral("/usr")}) {
        const PrivilegedRequest request = PrivilegedRequest::check(arguments, prefix, ::geteuid(),
                                                                   HelperCaller(::getuid(), "/nonexistent-fuzz-home", "/"));
        const bool packageRemoval = prefix == QLatin1String("/usr") && arguments == QStringList{"remove-package"};
        // /usr holds no record of ours: only the package's removal passes.
        if (request.allowed() != packageRemoval || (!request.allowed() && !request.steps().isEmpty()))
            __builtin_trap();
    }
    return 0;
}
