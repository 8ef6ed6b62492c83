#pragma once

#include <QHash>
#include <QObject>
#include <QString>

// Named number sequences kept across runs in the shared settings, under the
// group named by the object name ("SequenceGenerator-<name>"). Names are
// drawn with next(); an operation then keeps them (commit) or gives them back
// (revert). Only commit and destruction save. Main thread only.
class SequenceGenerator : public QObject
{
    Q_OBJECT

public:
    explicit SequenceGenerator(const QString& name, QObject* parent = nullptr);
    ~SequenceGenerator() override;

    QString name() const { return name_; }
    QHash<QString, int> sequences() const { return sequences_; }

    // The next number of the sequence, used up; a new sequence starts at 1.
    int next(const QString& id);
    // What next() would give, without using it; 1 for an unknown sequence.
    int startingNumber(const QString& id) const;
    // A negative number is stored as 0; an auto-reset sequence resets to it.
    void setStartingNumber(const QString& id, int number);
    bool isAutoReset(const QString& id) const { return resetValues_.contains(id); }
    void setAutoReset(const QString& id, bool autoReset);

    // Auto-reset sequences go back to their reset values; then saves.
    void commit();
    // Drops every change since the last save.
    void revert();

private:
    void load();
    void save() const;

    QString name_;
    QHash<QString, int> sequences_;
    QHash<QString, int> resetValues_;
};
