#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <algorithm>

// Time limits and child settings for tests that measure how fast a program
// answers, when that program is built with a sanitizer.
namespace SanitizerTiming {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kFactor = 3;
#else
constexpr int kFactor = 1;
#endif

// A limit set for the Release build, stretched by the sanitizer's slowdown.
constexpr qint64 scaled(qint64 limitMs)
{
    return limitMs * kFactor;
}

// The environment for a child whose answer time is measured: its leak checks
// stay as asked, but with the fast unwinder. The slow one (which the leak
// suppressions of Qt's frames need) unwinds every allocation and makes an
// allocation-heavy read twenty times slower, inside libraries that cannot
// be interrupted.
inline QProcessEnvironment withFastUnwinding(QProcessEnvironment env)
{
    const QString key = QStringLiteral("ASAN_OPTIONS");
    if (!env.contains(key))
        return env;
    QStringList options = env.value(key).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    options.erase(std::remove_if(options.begin(), options.end(),
                                 [](const QString& option) { return option.startsWith(QLatin1String("fast_unwind_on_malloc=")); }),
                  options.end());
    options << QStringLiteral("fast_unwind_on_malloc=1");
    env.insert(key, options.join(QLatin1Char(':')));
    return env;
}

} // namespace SanitizerTiming
