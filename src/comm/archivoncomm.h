/*
 * archivoncomm: lets other programs ask Archivon for dossiers and documents.
 *
 * The functions make the running main program (archivondesk) create, open
 * and search dossiers, take documents for storing, open the postboxes and
 * show a stored document; they hand it a command file, and start it when
 * it does not run. Others read its database directly: they look stored
 * documents up, deliver files into a dossier tab's import folder or over a
 * stored document, and run queries into a report file. The database is
 * found as the main program finds it: its INI file, then the data source
 * "ArchivonDb". The main program is the one the library was built with,
 * unless the environment variable ARCHIVON_DESK names another.
 *
 * Texts are UTF-8; a null pointer counts as the empty text. A list is one
 * text whose items are separated by TAB characters; a list of only blanks
 * is empty. The functions may be called from any thread; every call stands
 * alone. No function shows a window, and the library needs no display.
 * Nothing is written to standard error: the library's log is off unless
 * the environment variable ARCHIVON_COMM_LOG is 1 at its first call.
 *
 * Results: 0 (or, for ArchivonComm_fncExecuteQuery, a number of rows) on
 * success; for a request handed to the main program, 0 means it was carried
 * out there (the dossier made or opened, the documents waiting for a
 * dossier). A failure is negative: one of the codes below, or a database
 * error's own (negative) number; ArchivonComm_LastError says more.
 */
#ifndef ARCHIVONCOMM_H
#define ARCHIVONCOMM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The look-up of a stored document (ArchivonComm_fncOpenDocument). */
#define ARCHIVONCOMM_NO_TYPE (-1)          /* no dossier type of that name (a delivery too); also: no such document */
#define ARCHIVONCOMM_NO_DOSSIER (-2)       /* no dossier with that key in that type */
#define ARCHIVONCOMM_NO_TAB (-3)           /* the dossier has no tab of that type and description */
#define ARCHIVONCOMM_NO_TREE_KEY (-4)      /* the tab has no documents yet */
#define ARCHIVONCOMM_NO_TREE_RELATION (-5) /* no tree relation for the tab */
#define ARCHIVONCOMM_NO_TREE (-6)          /* no tree record for the tab */
/* ArchivonComm_fncStoreDocumentInDossier: the import folder is not set. */
#define ARCHIVONCOMM_NO_IMPORT_PATH (-1)

/* Failures of the library itself. */
#define ARCHIVONCOMM_E_ARGUMENT (-1001)    /* an argument holds a line break, or names no safe file or folder */
#define ARCHIVONCOMM_E_OVERFLOW (-1002)    /* a list of more than 32767 items */
#define ARCHIVONCOMM_E_FILE (-1003)        /* a command file, a copy or a report could not be written */
#define ARCHIVONCOMM_E_NOT_REACHED (-1004) /* the main program runs nowhere and could not be started */
#define ARCHIVONCOMM_E_NO_ANSWER (-1005)   /* the main program did not take the command in time */
#define ARCHIVONCOMM_E_NO_DATABASE (-1006) /* the main program's database could not be found or opened */
/* The main program refused the command: it took it and then refused it or
 * failed to carry it out (no such type, no such dossier, a value too long,
 * no right to it), and ArchivonComm_LastError gives its reason and number;
 * or it did not take the command at all (its command file), which its log
 * explains. */
#define ARCHIVONCOMM_E_REFUSED (-1007)
/* The main program took the command, but it waits its turn (a question is
 * open, or work of the program's own holds it): it is carried out once, as
 * soon as the program is free, and the main program tells its user how it
 * ended. */
#define ARCHIVONCOMM_E_WAITING (-1008)
/* A file larger than the office stores (its setting Storage/MaxDocumentMB);
 * the file is left where it is. */
#define ARCHIVONCOMM_E_TOO_LARGE (-1009)
#define ARCHIVONCOMM_E_INTERNAL (-1099)    /* anything else went wrong */

/* Creates the dossier of that type and key with the values (a list, value
 * 1 first) and the tabs (a list of "tab type;description"), or, when it
 * exists, writes the values into it and adds the tabs it lacks. Opens
 * nothing. display_settings: "top;left;height;width" of a new dossier's
 * window, or empty. */
int32_t ArchivonComm_fncCreateDossier(const char *dossier_id, const char *dossier_type, const char *dossier_values,
                                      const char *dossier_tabs, const char *tab_to_open, const char *status,
                                      const char *display_settings);
/* The same, and then opens the dossier at tab_to_open. */
int32_t ArchivonComm_fncOpenOrCreateDossier(const char *dossier_id, const char *dossier_type,
                                            const char *dossier_values, const char *dossier_tabs,
                                            const char *tab_to_open, const char *status,
                                            const char *display_settings);
/* Opens the dossier of that type and key at tab_to_open. */
int32_t ArchivonComm_fncOpenDossier(const char *dossier_id, const char *dossier_type, const char *tab_to_open);
/* Opens the dossier search of the type. */
int32_t ArchivonComm_fncSearchDossier(const char *dossier_type);
/* Hands files (a list of full paths) to the main program, which asks the
 * user to store them into the next dossier window that gets the focus. */
int32_t ArchivonComm_fncStoreDocument(const char *document_string);
/* Copies files (a list of paths) into the import folder of one tab of one
 * dossier, under their own names or those of document_names_string (a
 * list, by position); folder_to_store names a sub-folder or is empty.
 * overwrite: 0 or below, every file is a new document; 1 (or above 2), a
 * stored document of the same name in the tab is replaced by the file when
 * both have the same extension; 2, the same after the question handler's
 * yes. Every file is tried; the first failure is the result. A dossier
 * type that does not exist (ARCHIVONCOMM_NO_TYPE) and a tab folder name
 * ("key tab_type tab_to_store", made safe) over 255 bytes
 * (ARCHIVONCOMM_E_ARGUMENT) are refused before anything is made; so is a
 * link, or anything but a folder, in the way below the import folder. A
 * dossier that does not exist yet is no failure: its files wait in the
 * import folder until it is made and opened. */
int32_t ArchivonComm_fncStoreDocumentInDossier(const char *document_string, const char *dossier_id,
                                               const char *dossier_type, const char *tab_to_store,
                                               const char *tab_type, const char *folder_to_store,
                                               const char *document_names_string, int16_t overwrite);
/* Shows the stored document of that description (exact text) in the tab of
 * that description and type of the dossier; the first one met when several
 * have the description. */
int32_t ArchivonComm_fncOpenDocument(const char *document_name, const char *dossier_id, const char *dossier_type,
                                     const char *tab_to_store, const char *tab_type);
/* Opens the postboxes window. */
int32_t ArchivonComm_fncOpenPostBoxes(void);
/* Runs one SQL statement on the main program's database, or on the
 * database file db_path when that is not empty, with the credentials the
 * database is configured with. A statement that gives rows answers their
 * number and, with an output path, writes them into that report file
 * (replacing it); any other statement answers the number of rows it
 * changed. */
int32_t ArchivonComm_fncExecuteQuery(const char *query, const char *output_path, const char *db_path);

/* What went wrong in this thread's last call that failed, in UTF-8; the
 * empty text after a success. Valid until the thread's next call. */
const char *ArchivonComm_LastError(void);

/* Answers the library's one question (whether a stored document is to be
 * replaced): not 0 for yes. Without a handler the answer is no. */
typedef int (*ArchivonComm_QuestionHandler)(const char *text, const char *title, void *context);
void ArchivonComm_SetQuestionHandler(ArchivonComm_QuestionHandler handler, void *context);

#ifdef __cplusplus
}
#endif

#endif /* ARCHIVONCOMM_H */
