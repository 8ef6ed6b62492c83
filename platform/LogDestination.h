#pragma once

#include <string>

// Where the program's log entries go. The system log (syslog) when the
// system has its socket, /dev/log, which journald serves too where it runs,
// so there the entries reach the journal; a system without it would drop
// every entry. There the entries go to a file of the user's own instead:
// lumivane.log in the XDG state folder ($XDG_STATE_HOME/lumivane, else
// ~/.local/state/lumivane), the folders made 0700 and the file 0600, opened
// for appending and never through a symbolic link.
class LogDestination
{
public:
    enum class Kind
    {
        SystemLog,
        File,
        // Neither: no syslog socket and no state folder that could be made.
        Nowhere
    };

    // The destination for this system and user.
    static LogDestination forThisSystem();
    // The same choice with the socket and the state folder given.
    static LogDestination choose(const std::string& syslogSocket, const std::string& stateFolder);
    // $XDG_STATE_HOME/lumivane when the variable holds an absolute path,
    // else $HOME/.local/state/lumivane (HOME from the user database when
    // unset); empty without either.
    static std::string defaultStateFolder();

    Kind kind() const { return kind_; }
    // The log file's path (Kind::File); empty otherwise.
    const std::string& path() const { return path_; }
    // Why there is no file (Kind::Nowhere): the failed step and its error.
    const std::string& failure() const { return failure_; }
    // One line for people: where the log is.
    std::string describe() const;

    // Makes the entries of SystemLog go here from now on: for a file, it is
    // opened (made when missing) and every entry becomes one line of it.
    // Kind::SystemLog keeps syslog. False when the file could not be opened.
    bool install();

private:
    Kind kind_ = Kind::Nowhere;
    std::string path_;
    std::string failure_;
};
