// Lines of the installer's external editors list: any bytes either give an
// editor with a non-empty path or are skipped.
#include "ExternalEditorModel.h"
#include "FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    for (const QByteArray& line : bytes.split('\n')) {
        ExternalEditorDefinition editor;
        if (ExternalEditorModel::parseCsvLine(line + '\n', editor) && editor.path.isEmpty())
            std::abort();
    }
    return 0;
}
