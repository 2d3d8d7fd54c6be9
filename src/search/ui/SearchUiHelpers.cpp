/*
 * Hands a viewer two callbacks, one that opens a file outside the viewer and one that writes
 * changed pages back to a scan.
 */
#include "SearchUiHelpers.h"

#include "FileHandling.h"
#include "TiffFile.h"
#include "ctlViewer.h"
#include "modShellFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace searchui {

void useDesktopServices(ctlViewer *prmViewer)
{
    prmViewer->setExternalOpener(
        [](const QString &file, std::function<void()> notOpened) {
            // Only a result of 1 counts as opened. The watcher passes a number to its callback,
            // which is dropped because notOpened takes none.
            return modShellFunctions::fncOpenWatched(file, [notOpened = std::move(notOpened)](int) { notOpened(); })
                == 1;
        });
    prmViewer->setPageWriter([](const QString &file, const QList<QImage> &pages) -> DbError {
        // The pages go into a new file beside the scan, which then takes
        // its place in one step.
        const QFileInfo target(file);
        // A fresh UUID in the name keeps two writes in the same folder from sharing a staged file.
        const QString staged = target.absoluteDir().filePath(
            QStringLiteral(".pages-%1.tif").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        // On failure the staged file is removed and the scan itself has not been touched.
        if (DbError failed = TiffFile::appendImages(staged, pages); failed.isError()) {
            FileHandling::fncDeleteFileIfExists(staged);
            return failed;
        }
        if (const DbError placed = FileHandling::placeFile(staged, file, true); placed.isError()) {
            FileHandling::fncDeleteFileIfExists(staged);
            return {placed.number, QStringLiteral("%1 could not be replaced").arg(file), {}};
        }
        return {};
    });
}

} // namespace searchui
