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
        [](const QString &file) { return modShellFunctions::fncShellExecute(QStringLiteral("open"), file) == 1; });
    prmViewer->setPageWriter([](const QString &file, const QList<QImage> &pages, QString *error) -> qint32 {
        // The pages go into a new file beside the scan, which then takes
        // its place in one step.
        const QFileInfo target(file);
        const QString staged = target.absoluteDir().filePath(
            QStringLiteral(".pages-%1.tif").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        if (const DbError failed = TiffFile::appendImages(staged, pages); failed.isError()) {
            FileHandling::fncDeleteFileIfExists(staged);
            if (error)
                *error = failed.description;
            return failed.number;
        }
        if (const int why = FileHandling::placeFile(staged, file, true)) {
            FileHandling::fncDeleteFileIfExists(staged);
            if (error)
                *error = QStringLiteral("%1 could not be replaced").arg(file);
            return why;
        }
        return 0;
    });
}

} // namespace searchui
