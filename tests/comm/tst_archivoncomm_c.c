/* The automation library's C face, called as a C program calls it: linked
 * against the shared library, without a display, without Qt of its own. */

#define _GNU_SOURCE
#include "archivoncomm.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

static int failures = 0;

#define CHECK(condition)                                                                 \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            fprintf(stderr, "FAIL line %d: %s (last error: %s)\n", __LINE__, #condition, \
                    ArchivonComm_LastError());                                           \
            ++failures;                                                                  \
        }                                                                                \
    } while (0)

static char folder[256];

static const char *at(const char *name)
{
    static char path[4][512];
    static int next = 0;
    char *slot = path[next++ % 4];
    snprintf(slot, sizeof path[0], "%s/%s", folder, name);
    return slot;
}

static long readAll(const char *path, char *buffer, size_t size)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return -1;
    const size_t got = fread(buffer, 1, size - 1, file);
    buffer[got] = '\0';
    fclose(file);
    return (long)got;
}

static int writeAll(const char *path, const char *text)
{
    FILE *file = fopen(path, "wb");
    if (!file)
        return 0;
    fputs(text, file);
    return fclose(file) == 0;
}

static int mapped(const char *library)
{
    char line[1024];
    int found = 0;
    FILE *maps = fopen("/proc/self/maps", "r");
    if (!maps)
        return -1;
    while (fgets(line, sizeof line, maps))
        found |= strstr(line, library) != NULL;
    fclose(maps);
    return found;
}

static int asked = 0;

/* A statement the engine refuses, on the database file db, with standard
 * error going to the file log; the call's result. */
static int refusedInto(const char *db, const char *log)
{
    fflush(stderr);
    const int saved = dup(2);
    const int into = open(log, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (saved < 0 || into < 0)
        return 1;
    dup2(into, 2);
    close(into);
    const int result = ArchivonComm_fncExecuteQuery("select * from nowhere", NULL, db);
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    return result;
}

/* The same refusal in a program of its own that starts with the library's
 * log asked for: whether its standard error then holds the log. */
static int logsWhenAsked(const char *self, const char *db)
{
    const pid_t child = fork();
    if (child == 0) {
        setenv("ARCHIVON_COMM_LOG", "1", 1);
        execl(self, self, "--refused", db, at("asked.txt"), (char *)NULL);
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0;
    char written[4096];
    return readAll(at("asked.txt"), written, sizeof written) > 0 && strstr(written, "Statement refused") != NULL;
}

static int answerNo(const char *text, const char *title, void *context)
{
    (void)text;
    (void)title;
    ++*(int *)context;
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 4 && strcmp(argv[1], "--refused") == 0)
        return refusedInto(argv[2], argv[3]) < 0 ? 0 : 1;

    /* No display of any kind. */
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");

    snprintf(folder, sizeof folder, "/tmp/archivoncomm-c-XXXXXX");
    if (!mkdtemp(folder)) {
        perror("mkdtemp");
        return 1;
    }
    /* A main program that is not there, on no database, and a private
     * runtime folder: nothing of the machine's own is touched. */
    setenv("XDG_RUNTIME_DIR", folder, 1);
    setenv("ARCHIVON_DESK", at("archivondesk"), 1);
    setenv("ODBCINI", at("odbc.ini"), 1);
    CHECK(writeAll(at("odbc.ini"), ""));

    /* A line break would forge a line of the command file. */
    CHECK(ArchivonComm_fncOpenDossier("12\nCommand=OpenPostboxes", "Relatie", NULL) == ARCHIVONCOMM_E_ARGUMENT);
    CHECK(strlen(ArchivonComm_LastError()) > 0);
    /* A Latin-1 name is refused, never turned into another name. */
    CHECK(ArchivonComm_fncStoreDocument("/tmp/caf\xe9.txt") == ARCHIVONCOMM_E_ARGUMENT);
    CHECK(strstr(ArchivonComm_LastError(), "not UTF-8") != NULL);
    /* Nobody to hand the file to: a failure, never a silent success. */
    CHECK(ArchivonComm_fncOpenPostBoxes() == ARCHIVONCOMM_E_NOT_REACHED);
    CHECK(ArchivonComm_fncCreateDossier("12", "Relatie", "a\tb", NULL, NULL, NULL, NULL) == ARCHIVONCOMM_E_NOT_REACHED);
    /* No database configured. */
    CHECK(ArchivonComm_fncOpenDocument("Offerte", "12", "Relatie", "In", "Brieven") == ARCHIVONCOMM_E_NO_DATABASE);
    ArchivonComm_SetQuestionHandler(answerNo, &asked);
    CHECK(ArchivonComm_fncStoreDocumentInDossier(at("a.pdf"), "12", "Relatie", "In", "Brieven", "", NULL, 2)
          == ARCHIVONCOMM_E_NO_DATABASE);
    ArchivonComm_SetQuestionHandler(NULL, NULL);
    CHECK(asked == 0);

    /* Queries on a database file of the caller's. */
    const char *db = at("eigen.db");
    CHECK(writeAll(db, ""));
    CHECK(ArchivonComm_fncExecuteQuery("create table t (n integer, s varchar(20))", NULL, db) == 0);
    CHECK(ArchivonComm_fncExecuteQuery("insert into t values (1, 'een'), (2, null)", "", db) == 2);
    CHECK(strlen(ArchivonComm_LastError()) == 0);
    CHECK(ArchivonComm_fncExecuteQuery("select n, s from t order by n", at("rapport.txt"), db) == 2);
    char report[512];
    CHECK(readAll(at("rapport.txt"), report, sizeof report) >= 0);
    CHECK(strcmp(report, " 1 een\r\n 2 NULL\r\n \r\n2 records gevonden\r\n \r\n") == 0);
    CHECK(ArchivonComm_fncExecuteQuery("select * from nowhere", NULL, db) < -6);
    CHECK(strlen(ArchivonComm_LastError()) > 0);
    /* The library is quiet: the refusal is in the result alone, unless
     * the caller asks for its log. */
    char written[4096];
    CHECK(refusedInto(db, at("quiet.txt")) < -6);
    CHECK(readAll(at("quiet.txt"), written, sizeof written) == 0);
    CHECK(logsWhenAsked("/proc/self/exe", db));
    CHECK(ArchivonComm_fncExecuteQuery("select 1", NULL, at("missing.db")) == ARCHIVONCOMM_E_NO_DATABASE);
    CHECK(access(at("missing.db"), F_OK) != 0);

    /* The library pulled in no window library. */
    CHECK(mapped("libQt6Widgets") == 0);

    char command[600];
    snprintf(command, sizeof command, "rm -rf '%s'", folder);
    if (system(command) != 0)
        fprintf(stderr, "%s was not removed\n", folder);
    if (failures)
        fprintf(stderr, "%d failures\n", failures);
    else
        printf("all passed\n");
    return failures ? 1 : 0;
}
