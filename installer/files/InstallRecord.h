#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What one install run put below its prefix, in the order it was put there:
// the installer log (one absolute path a line, each line ending in a line
// feed) and, beside it, the checksum list that says what each path is:
//
//     prefix /home/ana/.local
//     scope system                     (only a run for all users writes it)
//     <sha-256 in hex> /home/ana/.local/bin/lumivane
//     link /home/ana/.local/bin/lumivane-x7
//     folder /home/ana/.local/share/Lumivane Software
//     generated /home/ana/.local/share/mime/mime.cache
//     host-<sha-256 in hex> /home/ana/Host Plug-ins/LumivaneX7Plugin.so
//     config-folder /home/ana/.config
//     defaults-list /home/ana/.config/mimeapps.list
//
// "generated" files are written by the desktop's database tools; they are
// removed with the database they belong to, whatever their content. "host"
// files are what the install put into a host's own folders, outside the
// prefix: the filter plug-ins in its plug-in folder, the items for its
// application folder, the photo-library host's items. The
// registration of the default applications makes the user's configuration
// folder and its list of defaults when the home has none: "config-folder"
// and "defaults-list", outside the prefix too. The list loses the install's
// lines at the uninstall and goes once nothing else is in it; the folders go
// when empty.
class InstallRecord
{
public:
    enum class Kind { File, Link, Folder, Generated, HostFile, ConfigFolder, DefaultsList };
    struct Entry {
        Kind kind = Kind::File;
        QString path;
        QByteArray checksum; // File and HostFile only
    };

    QString prefix;
    // Installed for all users, with administrator rights: removed so too.
    bool systemWide = false;
    QList<Entry> entries;

    void add(Kind kind, const QString& path, const QByteArray& checksum = QByteArray());
    bool contains(const QString& path) const;

    QByteArray logText() const;
    QByteArray checksumText() const;

    // Reads both texts. Lines that cannot be taken (empty, relative, not in
    // the checksum list, a malformed checksum line) are left out, each named
    // in `skipped`. An empty prefix means the checksum list named none.
    static InstallRecord parse(const QByteArray& log, const QByteArray& checksums, QStringList* skipped);

    // Both files written whole, each through a temporary file renamed over it.
    bool write(const QString& logPath, const QString& checksumPath, QString* error) const;
    // Both files read and parsed; false (with the reason) when either cannot be read.
    static bool read(const QString& logPath, const QString& checksumPath, InstallRecord* record,
                     QStringList* skipped, QString* error);
};
