#pragma once

#include <QMetaType>
#include <QString>

class QVariant;

// The name of a file without its folder, with a slot a cache may use to
// remember where it filed the name (-2 until one does). Built freely from a
// text so callers can keep passing names as QString. Names are the same only
// when their texts are equal: Linux file names differ by case. They are
// ordered path-aware and naturally (bf_pathicmp), ignoring case, with the
// exact text deciding between names that differ by case alone.
class FileNameString
{
public:
    static constexpr qint32 kNoCacheSlot = -2;

    FileNameString() = default;
    FileNameString(const QString& name) // NOLINT: a name text converts freely
        : name_(name)
    {
    }

    const QString& toString() const { return name_; }
    operator const QString&() const { return name_; }
    bool isEmpty() const { return name_.isEmpty(); }

    qint32 cacheSlot() const { return cacheSlot_; }
    void setCacheSlot(qint32 slot) { cacheSlot_ = slot; }

    // The cache slot is bookkeeping, not part of the name.
    bool operator==(const FileNameString& other) const { return name_ == other.name_; }
    bool operator!=(const FileNameString& other) const { return name_ != other.name_; }
    bool operator<(const FileNameString& other) const;

private:
    QString name_;
    qint32 cacheSlot_ = kNoCacheSlot;
};

uint qHash(const FileNameString& name, uint seed = 0);

// The name a value holds: a FileNameString's text, or the value as text.
// Read without the registered converter, so it holds before start-up ran.
QString toFileNameText(const QVariant& value);

Q_DECLARE_METATYPE(FileNameString)
