#pragma once

#include "BasicQueryGroup.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

// Helpers of the item operations' step functions.
namespace DBQueryBinding {

using Values = QHash<QString, QVariant>;

// Binds each named value of values to statement index and returns index.
int bind(BasicQueryGroup& statements, int index, const Values& values, std::initializer_list<const char*> names);
// Binds one placeholder from a value of another name.
void bindAs(BasicQueryGroup& statements, int index, const char* placeholder, const QVariant& value);
// As bind, and ":editid" from ":id".
int bindWithEditId(BasicQueryGroup& statements, int index, const Values& values, std::initializer_list<const char*> names);
// A link row of the edit: when the list under listKey is not empty, takes its
// first element out, binds it as placeholder and the edit id to statement
// index, and returns true.
bool bindNextEditLink(BasicQueryGroup& statements, Values& values, int index, const char* listKey,
                      const char* placeholder);
// Takes the first element out of the list under key; invalid when empty.
QVariant takeFirst(Values& values, const char* key);
bool listEmpty(const Values& values, const char* key);
// The first column of the statement's first row as a 64-bit id.
bool foundId(QSqlQuery& statement, qint64& id);
bool lastInsertId(QSqlQuery& statement, qint64& id);

// The three statements that add a text, an integer and a float attribute
// value, in that order; item operations keep them at consecutive indexes.
QStringList attributeValueStatements();
// Binds the next new attribute value (taken off ":attribvalue",
// ":attribvalueid" and ":attribid") to the statement of its type, counted
// from textIndex, and returns that index.
int bindNextAttributeValue(BasicQueryGroup& statements, Values& values, int textIndex);
// The two statements that drop an edit's folder links and add one back, in
// that order; item operations keep them at consecutive indexes.
QStringList virtualPathLinkStatements();
// The folder link step of an edit: binds the next folder id of
// ":virtualpatheditids" to statement linkIndex and returns linkIndex, or
// returns doneIndex when no folder is left.
int bindNextVirtualPathLink(BasicQueryGroup& statements, Values& values, int linkIndex, int doneIndex);
// Binds ":uncroppedwidth", ":uncroppedheight", ":width" and ":height" from
// the sizes ":uncroppedsize" and ":size".
void bindSizes(BasicQueryGroup& statements, int index, const Values& values);

} // namespace DBQueryBinding
