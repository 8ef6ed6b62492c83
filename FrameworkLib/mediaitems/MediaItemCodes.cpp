#include "MediaItemCodes.h"

#include <QString>

namespace {

template <typename Code>
int codeOf(Code code)
{
    return int(code);
}

int codeOf(MediaItemOverallValidity validity)
{
    return validity.code;
}

template <typename Code>
Code fromCode(int code)
{
    return Code(code);
}

template <>
MediaItemOverallValidity fromCode<MediaItemOverallValidity>(int code)
{
    return MediaItemOverallValidity { code };
}

template <typename Code>
void registerCode(const char* name)
{
    qRegisterMetaType<Code>(name);
    QMetaType::registerComparators<Code>();
    QMetaType::registerConverter<Code, int>([](Code c) { return codeOf(c); });
    QMetaType::registerConverter<Code, uint>([](Code c) { return uint(codeOf(c)); });
    QMetaType::registerConverter<Code, qlonglong>([](Code c) { return qlonglong(codeOf(c)); });
    QMetaType::registerConverter<Code, qulonglong>([](Code c) { return qulonglong(codeOf(c)); });
    QMetaType::registerConverter<Code, double>([](Code c) { return double(codeOf(c)); });
    QMetaType::registerConverter<Code, QString>([](Code c) { return QString::number(codeOf(c)); });
    QMetaType::registerConverter<int, Code>([](int c) { return fromCode<Code>(c); });
}

template <typename Code>
QVariant variantOf(int code)
{
    registerMediaItemCodeTypes();
    return QVariant::fromValue(fromCode<Code>(code));
}

} // namespace

void registerMediaItemCodeTypes()
{
    // A function-local static: concurrent first calls wait for one registration.
    static const bool registered = [] {
        registerCode<MediaFileType>("MediaFileType");
        registerCode<MediaItemOverallValidity>("MediaItemOverallValidity");
        registerCode<MediaFileValidity>("MediaFileValidity");
        registerCode<SidecarValidity>("SidecarValidity");
        return true;
    }();
    Q_UNUSED(registered);
}

QVariant mediaFileTypeVariant(int code)
{
    return variantOf<MediaFileType>(code);
}

QVariant mediaFileValidityVariant(int code)
{
    return variantOf<MediaFileValidity>(code);
}

QVariant sidecarValidityVariant(int code)
{
    return variantOf<SidecarValidity>(code);
}

QVariant overallValidityVariant(int code)
{
    return variantOf<MediaItemOverallValidity>(code);
}
