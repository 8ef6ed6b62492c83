/*
 * GoogleTest finds these overloads through argument-dependent lookup when it prints compared
 * values.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Readable test failure output for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << "{ ";
    // An empty list gives { }, two entries { "a" "b" }.
    for (const QString& s : list)
        *os << '"' << s.toStdString() << "\" ";
    *os << '}';
}
