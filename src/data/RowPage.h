#pragma once

#include "RowReader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// Rows of a result held compactly, for a grid that keeps thousands of
// them at a time: each value in a slot of its own, the texts side by side
// in one buffer, so that a page costs a few allocations instead of one or
// two a value, and letting it go frees as few. Text stays in the encoding
// the engine handed it over in and becomes a string when it is asked for:
// a grid asks only for the rows it shows.
//
// value() gives what RowReader::value() gave for it.
class RowPage {
public:
    RowPage() = default;
    explicit RowPage(int columns)
        : m_columns(columns)
    {
    }

    int columnCount() const { return m_columns; }
    qsizetype size() const { return m_columns > 0 ? m_slots.size() / m_columns : 0; }
    bool isEmpty() const { return m_slots.isEmpty(); }
    void reserve(qsizetype rows) { m_slots.reserve(rows * m_columns); }

    // The reader's current row; the page takes the reader's columns when
    // it has none yet.
    void appendRow(const RowReader &reader);
    // A row of another page of as many columns.
    void appendRow(const RowPage &from, qsizetype row);
    void append(const RowPage &rows);

    QVariant value(qsizetype row, int column) const;
    // The value as the reader handed it over (RowReader::raw); what it
    // points to lives as long as the page, unchanged.
    RowReader::Raw raw(qsizetype row, int column) const;
    bool isNull(qsizetype row, int column) const;
    // value().toString(), without the variant.
    QString text(qsizetype row, int column) const;
    // value().toLongLong().
    qint64 integer(qsizetype row, int column) const;

    RowPage mid(qsizetype row, qsizetype rows) const;
    void reverse();

private:
    using Kind = RowReader::Raw::Kind;
    struct Slot {
        // The number, or where the value's text, bytes or variant begins
        // in its buffer.
        union {
            qint64 integer;
            double real;
            qsizetype at;
        };
        qsizetype size = 0;
        Kind kind = Kind::Null;
    };
    bool holds(qsizetype row, int column) const
    {
        return row >= 0 && row < size() && column >= 0 && column < m_columns;
    }
    const Slot &slot(qsizetype row, int column) const { return m_slots.at(row * m_columns + column); }
    void appendSlot(const Slot &from, const RowPage &owner);

    int m_columns = 0;
    QList<Slot> m_slots;
    QByteArray m_bytes;
    QString m_utf16;
    QList<QVariant> m_others;
};
