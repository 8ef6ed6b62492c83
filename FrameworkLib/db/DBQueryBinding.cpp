/*
 * Fills the placeholders of a group's statements from a shared hash of named values, one step at a
 * time. Single values are read and stay in the hash, while lists are used up from the front, so
 * the hash itself records how far a repeated insert has come. The index that a step binder returns
 * names the statement to run next. Two further helpers read an id back from a statement that has
 * run.
 */
#include "DBQueryBinding.h"

#include <QSize>

namespace DBQueryBinding {

int bind(BasicQueryGroup& statements, int index, const Values& values, std::initializer_list<const char*> names)
{
    QSqlQuery& statement = statements[index];
    // Each name includes its colon, as it is both the hash key and the placeholder. A name missing
    // from values yields an invalid QVariant, which is bound as NULL.
    for (const char* name : names) {
        const QString key = QString::fromLatin1(name);
        statement.bindValue(key, values.value(key));
    }
    return index;
}

void bindAs(BasicQueryGroup& statements, int index, const char* placeholder, const QVariant& value)
{
    statements[index].bindValue(QString::fromLatin1(placeholder), value);
}

int bindWithEditId(BasicQueryGroup& statements, int index, const Values& values, std::initializer_list<const char*> names)
{
    bind(statements, index, values, names);
    bindAs(statements, index, ":editid", values.value(QStringLiteral(":id")));
    return index;
}

bool bindNextEditLink(BasicQueryGroup& statements, Values& values, int index, const char* listKey, const char* placeholder)
{
    if (listEmpty(values, listKey))
        return false;
    bindAs(statements, index, placeholder, takeFirst(values, listKey));
    // The empty name list leaves just ":editid" to bind. It is bound anew for each link, next to
    // the element just taken.
    bindWithEditId(statements, index, values, {});
    return true;
}

QVariant takeFirst(Values& values, const char* key)
{
    const auto found = values.find(QString::fromLatin1(key));
    if (found == values.end())
        return QVariant();
    // Taken from the list in place: a copy put back for every element would
    // copy a long list once per element.
    if (found->userType() == QMetaType::QVariantList) {
        auto* list = static_cast<QVariantList*>(found->data());
        return list->isEmpty() ? QVariant() : list->takeFirst();
    }
    // Another list type, such as a QStringList, is converted and stored back as a QVariantList, so
    // the next call for this key takes the in-place path above.
    QVariantList list = found->toList();
    if (list.isEmpty())
        return QVariant();
    const QVariant first = list.takeFirst();
    *found = list;
    return first;
}

bool listEmpty(const Values& values, const char* key)
{
    return values.value(QString::fromLatin1(key)).toList().isEmpty();
}

bool foundId(QSqlQuery& statement, qint64& id)
{
    if (!statement.next())
        return false;
    bool ok = false;
    // Without a row id keeps its old value, but a failed conversion sets it to 0, so use it only
    // after true.
    id = statement.value(0).toLongLong(&ok);
    return ok;
}

bool lastInsertId(QSqlQuery& statement, qint64& id)
{
    const QVariant value = statement.lastInsertId();
    if (!value.isValid())
        return false;
    bool ok = false;
    id = value.toLongLong(&ok);
    return ok;
}

QStringList attributeValueStatements()
{
    // A value row may already be there: every item that refers to a value
    // not yet known to be in the catalog writes its row (DBIdProvider).
    return {
        QStringLiteral("INSERT INTO AttributeValues (Id, AttribId, StrValue) VALUES (:attribvalueid, :attribid, :attribvalue) "
                       "ON CONFLICT (Id) DO NOTHING"),
        QStringLiteral("INSERT INTO AttributeValues (Id, AttribId, IntValue) VALUES (:attribvalueid, :attribid, :attribvalue) "
                       "ON CONFLICT (Id) DO NOTHING"),
        QStringLiteral("INSERT INTO AttributeValues (Id, AttribId, FloatValue) VALUES (:attribvalueid, :attribid, :attribvalue) "
                       "ON CONFLICT (Id) DO NOTHING"),
    };
}

QStringList virtualPathLinkStatements()
{
    return {
        QStringLiteral("DELETE FROM VirtualPathEdits WHERE EditId = :editid"),
        QStringLiteral("INSERT INTO VirtualPathEdits (EditId, VirtualPathId) VALUES (:editid, :virtualpathid)"),
    };
}

int bindNextVirtualPathLink(BasicQueryGroup& statements, Values& values, int linkIndex, int doneIndex)
{
    // With two folder ids left, successive calls return linkIndex, linkIndex and then doneIndex.
    // The last call binds nothing.
    return bindNextEditLink(statements, values, linkIndex, ":virtualpatheditids", ":virtualpathid") ? linkIndex
                                                                                                    : doneIndex;
}

int bindNextAttributeValue(BasicQueryGroup& statements, Values& values, int textIndex)
{
    // The three lists run in parallel and must be equally long, since each call takes one element
    // from each. Emptiness is not checked here, so test it with listEmpty first.
    const QVariant value = takeFirst(values, ":attribvalue");
    const int type = value.userType();
    // With textIndex 4, an int goes to statement 5, a float to 6 and a string to 4. The offsets
    // rely on the order in attributeValueStatements().
    const int index = textIndex + (type == QMetaType::Int ? 1 : type == QMetaType::Float ? 2 : 0);
    bindAs(statements, index, ":attribvalue", value);
    bindAs(statements, index, ":attribvalueid", takeFirst(values, ":attribvalueid"));
    bindAs(statements, index, ":attribid", takeFirst(values, ":attribid"));
    return index;
}

void bindSizes(BasicQueryGroup& statements, int index, const Values& values)
{
    // A missing size becomes a default QSize, so -1 is bound for its width and height, not NULL.
    const QSize uncropped = values.value(QStringLiteral(":uncroppedsize")).toSize();
    const QSize size = values.value(QStringLiteral(":size")).toSize();
    bindAs(statements, index, ":uncroppedwidth", uncropped.width());
    bindAs(statements, index, ":uncroppedheight", uncropped.height());
    bindAs(statements, index, ":width", size.width());
    bindAs(statements, index, ":height", size.height());
}

} // namespace DBQueryBinding
