#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The program's text tables: UTF-8 files compiled into the program, one
// record per line, fields separated by TAB, lines starting with "#" left
// out. Inside a field \t is a TAB, \n a line feed and \\ a backslash; a
// field that is exactly \N stands for NULL.
namespace TextTable {

// The records of a resource file, each with the given number of fields,
// still escaped; a line with another count is reported and left out.
QVector<QStringList> read(const QString &resource, int columns);
// A field as text: the escapes resolved, an empty field the empty text.
QString unescape(const QString &field);
// A field that may be NULL: \N gives a null QVariant of type QString.
QVariant nullable(const QString &field);

} // namespace TextTable
