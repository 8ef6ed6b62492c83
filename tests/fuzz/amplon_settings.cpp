// Amplon's settings texts (files and the host's): the filter's reader with
// the previous version's conversions, then the output size, the crop and the
// readers over whatever was read.
#include <QString>

#include "CreateFilter.h"
#include "EnlargementGeometry.h"
#include "FuzzSupport.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::shared_ptr<amplon::Filter> const filter = amplon::CreateFilter();
    QString const text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    amplon::FilterParameters parameters = amplon::emptySettingParameters();
    QString errors;
    filter->readSettingsText(text, parameters, errors);
    for (int mode : {0, 1, 2})
    {
        Vector2<int> out;
        filter->outputSize(mode, parameters, Vector2<int>(4000, 3000), out);
        amplon::CroppedSourceArea(parameters, IntRect(0, 0, 4000, 3000), mode, Vector2<double>(0.5, 0.5));
    }
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
    {
        amplon::parameterAsDouble(parameters, it.key());
        amplon::parameterAsFloat(parameters, it.key());
        amplon::parameterAsInt(parameters, it.key());
        amplon::parameterAsBool(parameters, it.key());
        amplon::parameterAsAmount(parameters, it.key());
    }
    return 0;
}
