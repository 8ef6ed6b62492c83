/*
 * Writes a throwaway card to disk in the constructor and offers its paths, plus an item model
 * built by reading the folders back. The role numbers in the model are the ones the grid reads, so
 * they have to change together with it. The folder is deleted with the object, which must
 * therefore outlive whatever still opens its files.
 */
#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QStandardItemModel>
#include <QStringList>
#include <QTemporaryDir>

#include <initializer_list>

// A fake card: folders of small generated JPEGs ("IMG_0000.JPG" ...), each
// picture a different shade so that thumbnails tell them apart.
class CardFolders
{
public:
    explicit CardFolders(std::initializer_list<int> filesPerFolder, const QString& base = QString())
        : dir_(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/card-XXXXXX") : base + QStringLiteral("/card-XXXXXX"))
    {
        int folder = 0;
        int shade = 0;
        for (int count : filesPerFolder) {
            // Folders count up from 100TESTS, then 101TESTS; one with a count of 0 is still
            // created.
            const QString path = dir_.path() + QStringLiteral("/DCIM/%1TESTS").arg(100 + folder++);
            QDir().mkpath(path);
            folders_.append(path);
            for (int i = 0; i < count; ++i) {
                QImage image(48, 32, QImage::Format_RGB32);
                // The shade runs on across folders, and steps of 37 repeat a hue only after 360
                // pictures.
                image.fill(QColor::fromHsv((shade++ * 37) % 360, 160, 200));
                // Padded to four digits, 7 gives IMG_0007.JPG, so name order is number order.
                const QString file = path + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
                image.save(file, "JPEG");
                files_.append(file);
            }
        }
    }

    bool isValid() const { return dir_.isValid(); }
    QString root() const { return dir_.path(); }
    const QStringList& folders() const { return folders_; }
    const QStringList& files() const { return files_; }

    // The two-level model of the grid's roles over the folders: folder rows
    // expanded, every file checked and unparsed.
    QStandardItemModel* makeModel(QObject* parent = nullptr) const
    {
        // Without a parent the caller owns the model.
        auto* model = new QStandardItemModel(parent);
        for (const QString& folder : folders_) {
            auto* row = new QStandardItem(folder);
            row->setData(folder, 257);
            row->setData(true, 262);
            const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
            for (const QString& name : names) {
                auto* file = new QStandardItem(name);
                file->setData(folder + QLatin1Char('/') + name, 257);
                file->setData(0, 258);
                file->setData(true, 261);
                file->setData(QSize(-1, -1), 264);
                file->setData(name, 266);
                row->appendRow(file);
            }
            model->appendRow(row);
        }
        return model;
    }

private:
    QTemporaryDir dir_;
    QStringList folders_;
    QStringList files_;
};
