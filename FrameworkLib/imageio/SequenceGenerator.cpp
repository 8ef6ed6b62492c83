/*
 * Hands out running numbers per id and keeps them in the shared settings. Counters load on
 * construction and are written by commit() and the destructor; next() changes memory only.
 */
#include "SequenceGenerator.h"

#include "SharedSettings.h"

#include <QStringList>
#include <QVariantHash>

namespace {

const QString kSequencesKey = QStringLiteral("sequences");
const QString kAutoResetKey = QStringLiteral("autoReset");

} // namespace

SequenceGenerator::SequenceGenerator(const QString& name, QObject* parent)
    : QObject(parent)
    , name_(name)
{
    // The object name is the settings group, so it has to be set before load() and stay unchanged
    // until the last save().
    setObjectName(QStringLiteral("%1-%2").arg(QStringLiteral("SequenceGenerator"), name));
    load();
}

SequenceGenerator::~SequenceGenerator()
{
    save();
}

int SequenceGenerator::next(const QString& id)
{
    auto it = sequences_.find(id);
    if (it == sequences_.end())
        it = sequences_.insert(id, 1);
    // Returns the number before the increment: a new id yields 1 and stores 2.
    return it.value()++;
}

int SequenceGenerator::startingNumber(const QString& id) const
{
    return sequences_.value(id, 1);
}

void SequenceGenerator::setStartingNumber(const QString& id, int number)
{
    const int stored = qMax(0, number);
    sequences_.insert(id, stored);
    // An auto-reset id takes the new start as its reset value too, or commit() would bring the old
    // one back.
    if (resetValues_.contains(id))
        resetValues_.insert(id, stored);
}

void SequenceGenerator::setAutoReset(const QString& id, bool autoReset)
{
    if (!autoReset) {
        resetValues_.remove(id);
        return;
    }
    if (!sequences_.contains(id))
        sequences_.insert(id, 1);
    // Captures the current number, so a repeated call moves the reset value to wherever the
    // counter stands.
    resetValues_.insert(id, sequences_.value(id));
}

void SequenceGenerator::commit()
{
    // Auto-reset counters go back before saving: started at 5 and used three times, a counter
    // stands at 8 and is stored as 5.
    for (auto it = resetValues_.cbegin(); it != resetValues_.cend(); ++it) {
        if (sequences_.contains(it.key()))
            sequences_.insert(it.key(), it.value());
    }
    save();
}

void SequenceGenerator::revert()
{
    // Cleared first because load() only inserts; ids added since the last save would otherwise
    // survive.
    sequences_.clear();
    resetValues_.clear();
    load();
}

void SequenceGenerator::load()
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    const QVariantHash stored = settings.value(kSequencesKey).toHash();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        sequences_.insert(it.key(), it.value().toInt());
    const QStringList autoReset = settings.value(kAutoResetKey).toStringList();
    for (const QString& id : autoReset) {
        // Only the ids are stored for auto-reset, so the reset value comes from the loaded
        // counter, which must be read first.
        if (sequences_.contains(id))
            resetValues_.insert(id, sequences_.value(id));
    }
}

void SequenceGenerator::save() const
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    QVariantHash stored;
    for (auto it = sequences_.cbegin(); it != sequences_.cend(); ++it)
        stored.insert(it.key(), it.value());
    settings.setValue(kSequencesKey, stored);
    settings.setValue(kAutoResetKey, QStringList(resetValues_.keys()));
}
