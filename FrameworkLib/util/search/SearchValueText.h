#pragma once

#include <QString>
#include <QStringRef>
#include <QVariant>
#include <QVector>

// The pieces of the search values' text form that several values share.
//
// Texts inside the form are escaped so that a stored value reads back as it
// was written and never breaks the line of a stored query: a backslash is
// written "\\", TAB "\t", line feed "\n", carriage return "\r", and in the
// bounds of a range a comma "\," and other white space "\u" with four hex
// digits. Reading turns those back and keeps any other backslash as it
// stands, so texts written without escapes read back unchanged unless they
// hold one of the pairs.
namespace SearchValueText {

QString escape(const QString& text, QChar extra = QChar());
QString unescape(const QStringRef& text);
// Splits at every separator that no backslash escapes, keeping empty parts;
// the parts are still escaped.
QVector<QStringRef> split(const QStringRef& text, QChar separator);

} // namespace SearchValueText

// The type name of a variant (QVariant::typeToName, empty for an invalid
// variant), a colon and its text, escaped (with `extra` escaped as well):
// "int:3200", "QString:beach", ":" for an invalid variant.
QString variantToText(const QVariant& value, QChar extra = QChar());
// The reverse: invalid for a text without a colon, an unknown type name or a
// text that does not convert to the named type.
QVariant variantFromText(const QStringRef& text);
