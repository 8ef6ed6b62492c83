/*
 * Builds the table of value types on the first call and returns the same vector by reference from
 * then on.
 */
#include "AttributeValueTypes.h"

#include <QMetaType>

const QVector<int>& attributeValueTypes()
{
    static const QVector<int> types = [] {
        const int s = QMetaType::QString;
        const int i = QMetaType::Int;
        const int f = QMetaType::Float;
        return QVector<int> { s, s, s, i, i, s, i, s, s, s, s, s, s, s, f, f, s, i, f, s, s, i };
    }();
    return types;
}
