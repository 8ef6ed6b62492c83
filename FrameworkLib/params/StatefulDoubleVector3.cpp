#include "StatefulDoubleVector3.h"

#include "DoubleVector3.h"
#include "VariantValue.h"

int StatefulDoubleVector3::metaType()
{
    static int const type = [] {
        int const id = qRegisterMetaType<StatefulDoubleVector3>("StatefulDoubleVector3");
        // A plain vector, as readers and the catalog hand a camera neutral
        // over, is a known value.
        DoubleVector3::metaType();
        QMetaType::registerConverter<DoubleVector3, StatefulDoubleVector3>(
            [](const DoubleVector3& v) { return StatefulDoubleVector3{v.x, v.y, v.z, 1}; });
        return id;
    }();
    return type;
}

QVariant StatefulDoubleVector3::toVariant() const
{
    return QVariant(metaType(), this);
}

StatefulDoubleVector3 StatefulDoubleVector3::fromVariant(const QVariant& value)
{
    return variantValue<StatefulDoubleVector3>(value, metaType());
}
