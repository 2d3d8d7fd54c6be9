// archivoncomm: the operations of the automation library for scripts. One
// sub-command per operation, its arguments in the operation's order
// (trailing optional ones may be left out); the result goes to standard
// output and decides the exit code: 0 for a result of 0 or more, 1 for a
// failure (its reason on standard error), 2 for a command line that is not
// understood.

#include "archivoncomm.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Runs one library operation per process: the command word is matched against a table that also
// holds the argument limits and the help text, the arguments are laid out by position, and a chain
// of name comparisons makes the one library call. The table and that chain must agree, since a
// name known to the table alone falls through to the last branch.
struct Command {
    const char *name;
    int required;
    int most;
    const char *arguments;
};

// Names must be lower case, because the typed word is lowered before the comparison. No entry may
// allow more than 8 arguments, the number of slots main() fills.
const Command kCommands[] = {
    {"createdossier", 3, 7, "dossier-id dossier-type values [tabs [tab-to-open [status [display-settings]]]]"},
    {"openorcreatedossier", 3, 7, "dossier-id dossier-type values [tabs [tab-to-open [status [display-settings]]]]"},
    {"opendossier", 2, 3, "dossier-id dossier-type [tab-to-open]"},
    {"searchdossier", 1, 1, "dossier-type"},
    {"storedocument", 1, 1, "documents"},
    {"storedocumentindossier", 6, 8,
     "documents dossier-id dossier-type tab-description tab-type sub-folder [names [overwrite]]"},
    {"opendocument", 5, 5, "document-name dossier-id dossier-type tab-description tab-type"},
    {"openpostboxes", 0, 0, ""},
    {"executequery", 2, 3, "statement output-path [database-file]"},
};

void usage(std::ostream &out)
{
    out << "Usage: archivoncomm COMMAND [ARGUMENT...]\n"
           "Asks Archivon for dossiers and documents; the result is printed, and the exit code\n"
           "is 0 for a result of 0 or more, 1 for a failure and 2 for a command line not understood.\n"
           "Lists (values, tabs, documents, names) are one argument with TAB between the items,\n"
           "for example $'first\\tsecond'; a tab is \"tab type;description\".\n\nCommands:\n";
    // The blank is left out for a command without arguments, so its line has no trailing space.
    for (const Command &command : kCommands)
        out << "  " << command.name << (command.arguments[0] ? " " : "") << command.arguments << '\n';
}

std::string lower(const char *text)
{
    std::string result(text);
    // The cast matters: std::tolower is undefined for a negative char, which a UTF-8 byte can be
    // where char is signed.
    for (char &c : result)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// The one question the library asks, answered on the terminal; without a
// terminal nobody answers, and the answer is no.
int askOnTerminal(const char *text, const char *title, void *)
{
    // Asked on standard error, so that standard output carries the result alone.
    std::cerr << title << ": " << text << " [j/n] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer))
        return 0;
    return !answer.empty() && (answer[0] == 'j' || answer[0] == 'J' || answer[0] == 'y' || answer[0] == 'Y');
}

// Leaves value untouched unless the whole text is a number that fits: "2" gives 2, while "", "2x"
// and "70000" are refused.
bool readOverwrite(const char *text, int16_t &value)
{
    char *end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise refuse
    // a good number.
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || number < INT16_MIN || number > INT16_MAX)
        return false;
    value = int16_t(number);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        usage(std::cerr);
        return 2;
    }
    const std::string name = lower(argv[1]);
    if (name == "-h" || name == "--help" || name == "help") {
        usage(std::cout);
        return 0;
    }
    const Command *command = nullptr;
    for (const Command &candidate : kCommands) {
        if (name == candidate.name)
            command = &candidate;
    }
    // Program name and command word do not count: "opendossier 12 Client" has argc 4 and gives 2.
    const int given = argc - 2;
    // Must come before the copy below: the upper limit keeps its index inside the 8 slots.
    if (!command || given < command->required || given > command->most) {
        std::cerr << "archivoncomm: " << (command ? "wrong number of arguments for " : "unknown command ") << argv[1]
                  << "\n\n";
        usage(std::cerr);
        return 2;
    }
    // The arguments by position; those left out are empty.
    std::vector<const char *> a(8, "");
    for (int i = 0; i < given; ++i)
        a[size_t(i)] = argv[i + 2];

    if (::isatty(STDIN_FILENO))
        ArchivonComm_SetQuestionHandler(askOnTerminal, nullptr);

    int32_t result = 0;
    if (name == "createdossier") {
        result = ArchivonComm_fncCreateDossier(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    } else if (name == "openorcreatedossier") {
        result = ArchivonComm_fncOpenOrCreateDossier(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    } else if (name == "opendossier") {
        result = ArchivonComm_fncOpenDossier(a[0], a[1], a[2]);
    } else if (name == "searchdossier") {
        result = ArchivonComm_fncSearchDossier(a[0]);
    } else if (name == "storedocument") {
        result = ArchivonComm_fncStoreDocument(a[0]);
    } else if (name == "storedocumentindossier") {
        int16_t overwrite = 0;
        // Tests the count, not the text: an overwrite left out stays 0 (new document), but one
        // given as an empty argument is refused before the library is called.
        if (given > 7 && !readOverwrite(a[7], overwrite)) {
            std::cerr << "archivoncomm: overwrite must be a whole number from " << INT16_MIN << " to " << INT16_MAX
                      << '\n';
            return 2;
        }
        result = ArchivonComm_fncStoreDocumentInDossier(a[0], a[1], a[2], a[3], a[4], a[5], a[6], overwrite);
    } else if (name == "opendocument") {
        result = ArchivonComm_fncOpenDocument(a[0], a[1], a[2], a[3], a[4]);
    } else if (name == "openpostboxes") {
        result = ArchivonComm_fncOpenPostBoxes();
    } else {
        // Reached by executequery, the one table name not compared above; a new command needs its
        // own branch, or its first argument would run as SQL.
        result = ArchivonComm_fncExecuteQuery(a[0], a[1], a[2]);
    }

    // Failures are printed too: 12 rows give "12" and exit code 0, an unknown dossier type gives
    // "-1" and exit code 1.
    std::cout << result << std::endl;
    if (result < 0) {
        // Read before any other library call, since the text is valid only until this thread's
        // next one.
        const char *why = ArchivonComm_LastError();
        std::cerr << "archivoncomm: " << (why && *why ? why : "failed") << '\n';
        return 1;
    }
    return 0;
}
