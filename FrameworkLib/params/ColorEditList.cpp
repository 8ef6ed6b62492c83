/*
 * Keeps an ordered list of heap-allocated colour edits, writes and reads it as JSON, and turns it
 * into numbered constraints. The list owns its pointers: append() stores a new copy, while
 * removeAt(), clear() and the destructor delete, so callers pass and receive values. Assignment
 * and readJson() both clear first and then refill through append().
 */
#include "ColorEditList.h"

#include "ColorConstraintSet.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
const QString kColorEdits = QStringLiteral("colorEdits");
}

ColorEditList::ColorEditList(QObject *parent)
    : QObject(parent)
{
}

ColorEditList::~ColorEditList()
{
    clear();
}

ColorEditList &ColorEditList::operator=(const ColorEditList &other)
{
    // Without this test, assigning a list to itself would clear the very edits the loop is about
    // to copy.
    if (this == &other)
        return *this;
    clear();
    for (const ColorEdit *edit : other.m_edits)
        append(*edit);
    return *this;
}

bool ColorEditList::operator==(const ColorEditList &other) const
{
    if (m_edits.size() != other.m_edits.size())
        return false;
    for (int i = 0; i < m_edits.size(); ++i) {
        if (*m_edits.at(i) != *other.m_edits.at(i))
            return false;
    }
    return true;
}

void ColorEditList::append(const ColorEdit &edit)
{
    m_edits.append(new ColorEdit(edit));
}

void ColorEditList::colorEditAt(int index, ColorEdit &edit) const
{
    if (isValidIndex(index))
        edit = *m_edits.at(index);
}

void ColorEditList::setColorEditAt(int index, const ColorEdit &edit)
{
    if (isValidIndex(index))
        *m_edits[index] = edit;
}

void ColorEditList::removeAt(int index)
{
    // takeAt() takes the pointer out of the list before the edit is deleted, so no dangling entry
    // stays behind.
    if (isValidIndex(index))
        delete m_edits.takeAt(index);
}

void ColorEditList::moveUp(int index)
{
    if (index >= 1 && index < m_edits.size())
        m_edits.swapItemsAt(index, index - 1);
}

void ColorEditList::moveDown(int index)
{
    if (index >= 0 && index + 1 < m_edits.size())
        m_edits.swapItemsAt(index, index + 1);
}

void ColorEditList::clear()
{
    // qDeleteAll() frees the edits but leaves their pointers in the list, so the list must be
    // emptied right after.
    qDeleteAll(m_edits);
    m_edits.clear();
}

bool ColorEditList::isActive() const
{
    for (const ColorEdit *edit : m_edits) {
        if (edit->isActive())
            return true;
    }
    return false;
}

void ColorEditList::writeJson(QJsonObject &object) const
{
    QJsonArray array;
    for (const ColorEdit *edit : m_edits) {
        QJsonObject element;
        edit->writeJson(element);
        array.append(element);
    }
    object.insert(kColorEdits, array);
}

void ColorEditList::readJson(const QJsonObject &object)
{
    // Clearing before the key test makes an object without the key read as an empty list instead
    // of keeping the old edits.
    clear();
    if (!object.contains(kColorEdits))
        return;
    const QJsonArray array = object.value(kColorEdits).toArray();
    for (const QJsonValue &element : array) {
        // A non-object element still takes its place, as a default edit.
        ColorEdit edit;
        if (element.isObject())
            edit.readJson(element.toObject());
        append(edit);
    }
}

QString ColorEditList::toJson() const
{
    QJsonObject object;
    writeJson(object);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void ColorEditList::fromJson(const QString &text)
{
    // A failed parse gives a null document whose object() is empty, so readJson() finds no key and
    // only clears.
    readJson(QJsonDocument::fromJson(text.toUtf8()).object());
}

void ColorEditList::toColorConstraints(ColorConstraintSet &from, ColorConstraintSet &to,
                                       QHash<int, ColorEdit> &edits) const
{
    from.reset();
    to.reset();
    edits.clear();
    if (m_edits.isEmpty())
        return;
    // The first edit goes under the fixed id 1; each later one is keyed by the id that `from`
    // returns for it.
    const ColorEdit &first = *m_edits.first();
    from.setConstraint(1, first.from);
    to.setConstraint(1, first.to);
    edits.insert(1, first);
    for (int i = 1; i < m_edits.size(); ++i) {
        const ColorEdit &edit = *m_edits.at(i);
        const int id = from.addConstraint(std::make_shared<LCHpod>(edit.from));
        to.addConstraint(std::make_shared<LCHpod>(edit.to));
        edits.insert(id, edit);
    }
}
