#pragma once

#include <QString>

// The user's own folders by the desktop's base-directory rules, as every
// program of the system finds them: a variable that names a full path
// wins, else the folder's default place in the home. A desktop session
// normally sets none of the variables, so the defaults are what a user
// meets.
namespace UserFolders {

// The user's home: $HOME when it is a full path, else the account's; empty
// when the user has none.
QString home();

// The variable's value when it is a full path, else prmUnderHome (which
// begins with "/") in the home; empty without a home.
QString baseFolder(const char *prmVariable, const QString &prmUnderHome);

// What must outlive a log-out and a reboot: $XDG_STATE_HOME, by default
// ~/.local/state.
QString stateFolder();

// What may be made again: $XDG_CACHE_HOME, by default ~/.cache.
QString cacheFolder();

// The folder in which documents handed to the main program wait to be
// stored: "Archivon/waiting" in the state folder. It lies hidden in the home
// by default, and is the one hidden place there from which the program
// takes documents. Only the name: nothing is made or looked at.
QString waitingFolder();

} // namespace UserFolders
