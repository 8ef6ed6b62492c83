#pragma once

#include <QAbstractItemModel>
#include <QSet>
#include <QStringList>

#include <functional>

// A flat, one-column list of strings kept in order, each row with an
// identifier (role 257) beside its display string. Completers and pickers
// read it. Rows are inserted at their place one by one; only setList resets
// the model. Order is locale-aware or case-insensitive, chosen once.
class SortedListItemModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static constexpr int IdentifierRole = Qt::UserRole + 1;

    explicit SortedListItemModel(bool localeAware, QObject* parent = nullptr);
    ~SortedListItemModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    // A flat list: rows only under the invalid parent.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The first row with this display string or identifier, or -1.
    int indexOfItem(const QString& item) const;
    int indexOfIdentifier(const QString& identifier) const;
    // The row must be in range.
    QString itemAt(int row) const { return m_list.at(row); }
    QString identifierAt(int row) const { return m_identifiers.at(row); }

public slots:
    // Resets the model to these strings in order, each its own identifier;
    // duplicates stay.
    void setList(QStringList list);
    // An identical string already listed is not added again; an empty
    // identifier means the string itself.
    void addItem(QString item, QString identifier);
    void addItem(QString item);
    void addItems(QSet<QString> items);
    void removeItem(QString item);
    void removeItemByIdentifier(QString identifier);
    void clear();

private:
    // The row where item belongs from row `from` on, and whether a row
    // between there and the end of its equal-ordered run holds item exactly.
    int placeFor(const QString& item, int from, bool* present) const;
    void insertRow(int row, const QString& item, const QString& identifier);
    void removeRowAt(int row);

    QStringList m_list;
    QStringList m_identifiers;
    std::function<bool(const QString&, const QString&)> m_lessThan;
};
