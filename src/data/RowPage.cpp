/*
 * Keeps result rows as one flat run of slots, row after row, so the value at a row and column sits
 * at row * columns + column. A slot holds a number itself, or the place where its value begins in
 * one of three shared buffers: bytes and UTF-8 text, UTF-16 text, or variants. Both ways of adding
 * a row copy the value into this page's buffers and note its new place. Reads go the other way,
 * from slot to buffer, and a position outside the page reads as null.
 */
#include "RowPage.h"

#include <algorithm>

void RowPage::appendRow(const RowReader &reader)
{
    if (m_columns == 0)
        m_columns = reader.columnCount();
    // The row's slots at once, filled in place.
    const qsizetype first = m_slots.size();
    m_slots.resize(first + m_columns);
    // Taken only after the resize, which may move the slots. The loop below grows the other
    // buffers alone, so the pointer stays good.
    Slot *slots = m_slots.data() + first;
    for (int column = 0; column < m_columns; ++column) {
        const RowReader::Raw raw = reader.raw(column);
        Slot &slot = slots[column];
        slot.kind = raw.kind;
        switch (raw.kind) {
        case Kind::Null:
            slot.integer = 0;
            break;
        case Kind::Integer:
            slot.integer = raw.integer;
            break;
        case Kind::Real:
            slot.real = raw.real;
            break;
        case Kind::Utf8:
        case Kind::Bytes:
            // An offset, not a pointer, since the buffer may move as it grows: with 5 bytes held,
            // a text of 3 gets at 5 and the next one begins at 8.
            slot.at = m_bytes.size();
            slot.size = raw.size;
            // Copied before the next column is asked for: a reader may keep only its latest value,
            // as RowReader::raw does in m_held.
            m_bytes.append(static_cast<const char *>(raw.data), raw.size);
            break;
        case Kind::Utf16:
            slot.at = m_utf16.size();
            // Counted in QChars here, not in bytes.
            slot.size = raw.size;
            m_utf16.append(static_cast<const QChar *>(raw.data), raw.size);
            break;
        case Kind::Other:
            slot.at = m_others.size();
            m_others.append(*raw.variant);
            break;
        }
    }
}

// Numbers and nulls travel in the slot itself; for the other kinds the value is copied and its
// place rewritten. A text at 40 in the owner gets at 12 when this buffer holds 12 bytes.
void RowPage::appendSlot(const Slot &from, const RowPage &owner)
{
    Slot slot = from;
    switch (from.kind) {
    case Kind::Utf8:
    case Kind::Bytes:
        slot.at = m_bytes.size();
        m_bytes.append(owner.m_bytes.constData() + from.at, from.size);
        break;
    case Kind::Utf16:
        slot.at = m_utf16.size();
        m_utf16.append(owner.m_utf16.constData() + from.at, from.size);
        break;
    case Kind::Other:
        slot.at = m_others.size();
        m_others.append(owner.m_others.at(from.at));
        break;
    default:
        break;
    }
    m_slots.append(slot);
}

void RowPage::appendRow(const RowPage &from, qsizetype row)
{
    if (m_columns == 0)
        m_columns = from.m_columns;
    // A row of another width would shift the place of every row after it.
    Q_ASSERT(from.m_columns == m_columns);
    for (int column = 0; column < m_columns; ++column)
        appendSlot(from.slot(row, column), from);
}

void RowPage::append(const RowPage &rows)
{
    for (qsizetype row = 0; row < rows.size(); ++row)
        appendRow(rows, row);
}

QVariant RowPage::value(qsizetype row, int column) const
{
    if (!holds(row, column))
        return {};
    const Slot &held = slot(row, column);
    switch (held.kind) {
    case Kind::Null:
        // A null that was read is a variant of string type; a position outside the page gives an
        // invalid one.
        return QVariant(QMetaType::fromType<QString>());
    case Kind::Integer:
        return QVariant(held.integer);
    case Kind::Real:
        return QVariant(held.real);
    case Kind::Utf8:
    case Kind::Utf16:
        return QVariant(text(row, column));
    case Kind::Bytes:
        return QVariant(QByteArray(m_bytes.constData() + held.at, held.size));
    case Kind::Other:
        return m_others.at(held.at);
    }
    return {};
}

RowReader::Raw RowPage::raw(qsizetype row, int column) const
{
    RowReader::Raw raw;
    if (!holds(row, column))
        return raw;
    const Slot &held = slot(row, column);
    raw.kind = held.kind;
    switch (held.kind) {
    case Kind::Null:
        break;
    case Kind::Integer:
        raw.integer = held.integer;
        break;
    case Kind::Real:
        raw.real = held.real;
        break;
    case Kind::Utf8:
    case Kind::Bytes:
        raw.data = m_bytes.constData() + held.at;
        raw.size = held.size;
        break;
    case Kind::Utf16:
        raw.data = m_utf16.constData() + held.at;
        raw.size = held.size;
        break;
    case Kind::Other:
        raw.variant = &m_others.at(held.at);
        break;
    }
    return raw;
}

bool RowPage::isNull(qsizetype row, int column) const
{
    if (!holds(row, column))
        return true;
    const Slot &held = slot(row, column);
    // RowReader::raw hands a null over as Other, so the kind alone does not tell.
    return held.kind == Kind::Null || (held.kind == Kind::Other && m_others.at(held.at).isNull());
}

QString RowPage::text(qsizetype row, int column) const
{
    if (!holds(row, column))
        return {};
    const Slot &held = slot(row, column);
    switch (held.kind) {
    case Kind::Utf8:
        return QString::fromUtf8(m_bytes.constData() + held.at, held.size);
    case Kind::Utf16:
        return QString(m_utf16.constData() + held.at, held.size);
    case Kind::Null:
        return {};
    default:
        // Comes back here for neither text kind, so value() and text() do not call each other
        // endlessly.
        return value(row, column).toString();
    }
}

qint64 RowPage::integer(qsizetype row, int column) const
{
    if (holds(row, column) && slot(row, column).kind == Kind::Integer)
        return slot(row, column).integer;
    return value(row, column).toLongLong();
}

RowPage RowPage::mid(qsizetype row, qsizetype rows) const
{
    RowPage part(m_columns);
    const qsizetype from = qBound<qsizetype>(0, row, size());
    // A negative count means up to the end. Of 10 rows, mid(8, 5) stops at 10 and gives two.
    const qsizetype to = rows < 0 ? size() : qMin(size(), from + rows);
    part.reserve(to - from);
    for (qsizetype at = from; at < to; ++at)
        part.appendRow(*this, at);
    return part;
}

void RowPage::reverse()
{
    // The rows swap their slots; the values stay where they are.
    for (qsizetype low = 0, high = size() - 1; low < high; ++low, --high)
        std::swap_ranges(m_slots.begin() + low * m_columns, m_slots.begin() + (low + 1) * m_columns,
                         m_slots.begin() + high * m_columns);
}
