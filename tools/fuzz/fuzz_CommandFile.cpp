// Feeds arbitrary bytes to the reader of command files and command strings:
// whatever another program or a damaged file hands over, reading must end
// with a reading or a fault, never a crash, a hang or undefined behaviour.
#include "CommandFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const CommandFile::Reading reading = CommandFile::fncReadCommandFile(bytes);
    // What the interpreter relies on, whatever the input was.
    if (reading.tabs.size() > CommandFile::kMostTabs || reading.columns.size() > CommandFile::kMostColumns
        || reading.values.size() > CommandFile::kValueColumns)
        __builtin_trap();
    for (const CommandFile::Column &column : reading.columns) {
        if (column.valueNumber < 0 || column.valueNumber > CommandFile::kValueColumns)
            __builtin_trap();
    }
    if (reading.failed() != (reading.fault != CommandFile::Fault::None))
        __builtin_trap();
    // A reading that was taken holds no NUL anywhere: such a value would
    // end early in a file name or compare wrongly in the database.
    if (!reading.failed()) {
        const QChar nul(u'\0');
        QStringList texts{reading.command, reading.typeKey, reading.key, reading.internalId, reading.tabToOpen,
                          reading.status, reading.displaySettings};
        texts << reading.values << reading.documents;
        for (const CommandFile::Column &column : reading.columns)
            texts << column.name << column.value;
        for (const CommandFile::Tab &tab : reading.tabs)
            texts << tab.TabType << tab.TabDescription;
        for (const QString &text : std::as_const(texts)) {
            if (text.contains(nul))
                __builtin_trap();
        }
    }

    // The same bytes as one command string, as the command line and the
    // local socket pass it.
    const QString text = CommandFile::fncDecode(bytes);
    const CommandFile::CommandString split = CommandFile::fncSplitCommandString(text);
    if (split.valid && split.command != split.command.toLower())
        __builtin_trap();
    // A second start names the file of an "open" by its full path; any
    // other command goes over as it came.
    QString file;
    const QString sent = CommandFile::fncWithFullPath(text, QStringLiteral("/home/a"), &file);
    if (file.isEmpty() ? sent != text : !file.startsWith(QLatin1Char('/')))
        __builtin_trap();
    return 0;
}
