// Feeds arbitrary bytes to the reader of command files and command strings:
// whatever another program or a damaged file hands over, reading must end
// with a reading or a fault, never a crash, a hang or undefined behaviour.
#include "CommandFile.h"

#include <QByteArray>
#include <QString>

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

    // The same bytes as one command string, as the command line and the
    // local socket pass it.
    const CommandFile::CommandString split = CommandFile::fncSplitCommandString(CommandFile::fncDecode(bytes));
    if (split.valid && split.command != split.command.toLower())
        __builtin_trap();
    return 0;
}
