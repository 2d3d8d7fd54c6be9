/*
 * Gives a SQLite file database functions that convert and test values inside its own statements,
 * and copies one whole file database over another with SQLite's backup interface. The two
 * registering functions attach callbacks to the connection's native handle, so a connection needs
 * them registered before its SQL names them. The converting callbacks return a changed value or
 * make the statement fail, while the row test answers 1 for a possible misfit and 0 otherwise.
 * Trimming and the length test share one UTF-8 decoder, which reports a broken sequence as zero
 * bytes.
 */
#include "FileDatabaseCopy.h"

#include "SqliteHandle.h"

#include <QChar>
#include <QVariant>

#include <cstring>

#include <sqlite3.h>

namespace {

DbError engineError(const QString &description)
{
    DbError error;
    error.number = ado::adErrEngine;
    error.description = description;
    return error;
}

// The code point that starts at text[at] (UTF-8), and its length in bytes;
// 0 bytes for a broken sequence.
char32_t codePointAt(const unsigned char *text, int at, int size, int &bytes)
{
    const unsigned char first = text[at];
    // The high bits of the first byte tell the length; a continuation byte (0x80 to 0xBF), or 0xF8
    // and above, cannot start a sequence and gives 0.
    int length = first < 0x80 ? 1 : (first & 0xE0) == 0xC0 ? 2 : (first & 0xF0) == 0xE0 ? 3 : (first & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || at + length > size) {
        bytes = 0;
        return 0;
    }
    // The mask keeps the payload bits of the first byte: for length 2 it is 0xFF >> 3 = 0x1F. The
    // bytes C2 A0 give 0x02, then (0x02 << 6) | 0x20 = 0xA0, the no-break space, which trimming
    // takes as a blank.
    char32_t point = length == 1 ? first : first & (0xFF >> (length + 1));
    for (int i = 1; i < length; ++i) {
        if ((text[at + i] & 0xC0) != 0x80) {
            bytes = 0;
            return 0;
        }
        point = (point << 6) | (text[at + i] & 0x3F);
    }
    bytes = length;
    return point;
}

// A text value without its outer blanks: its first byte and its length. False
// when the text holds a NUL or is no clean UTF-8 at an end.
bool trimmedText(sqlite3_value *value, const unsigned char *&begin, int &size)
{
    // The text is asked for before its size, because this call turns a number into its digits and
    // the size then counts those. The pointer belongs to the value, so nothing here frees it.
    begin = sqlite3_value_text(value);
    size = sqlite3_value_bytes(value);
    if (!begin || std::memchr(begin, 0, size_t(size)))
        return false;
    int bytes = 0;
    while (size > 0) {
        const char32_t point = codePointAt(begin, 0, size, bytes);
        if (bytes == 0)
            return false;
        if (!QChar::isSpace(point))
            break;
        begin += bytes;
        size -= bytes;
    }
    while (size > 0) {
        // Walks back over continuation bytes to the byte that starts the last character.
        int start = size - 1;
        while (start > 0 && (begin[start] & 0xC0) == 0x80)
            --start;
        const char32_t point = codePointAt(begin, start, size, bytes);
        // The sequence must end exactly at the end of the text: for "a" followed by a stray 0x80,
        // the walk stops at "a", whose length 1 leaves a byte over, and the text is refused.
        if (bytes == 0 || start + bytes != size)
            return false;
        if (!QChar::isSpace(point))
            break;
        size = start;
    }
    return true;
}

void refuseValue(sqlite3_context *context)
{
    // An error as the result fails the whole statement that called the function, so no row gets a
    // value altered in silence.
    sqlite3_result_error(context, "a value the copy cannot convert", -1);
}

// A text (or a whole number read as one) without its outer blanks as the
// result; an empty one as null, or as 0 for a number.
void trimmedResult(sqlite3_context *context, sqlite3_value *value, bool emptyAsZero)
{
    const unsigned char *begin = nullptr;
    int size = 0;
    if (!trimmedText(value, begin, size))
        return refuseValue(context);
    if (size == 0)
        return emptyAsZero ? sqlite3_result_int(context, 0) : sqlite3_result_null(context);
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because begin points into the
    // argument's buffer.
    sqlite3_result_text(context, reinterpret_cast<const char *>(begin), size, SQLITE_TRANSIENT);
}

// A whole number comes out as its digits, and a text of blanks alone as null. Fractions and blobs
// are refused.
void copiedText(sqlite3_context *context, int, sqlite3_value **values)
{
    switch (sqlite3_value_type(values[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(context);
    case SQLITE_INTEGER:
    case SQLITE_TEXT:
        return trimmedResult(context, values[0], false);
    default:
        return refuseValue(context);
    }
}

// A whole number as the column of whole numbers takes it: a fraction, or a
// text that is no whole number, fails.
void copiedNumber(sqlite3_context *context, int, sqlite3_value **values)
{
    switch (sqlite3_value_type(values[0])) {
    case SQLITE_NULL:
    case SQLITE_INTEGER:
        return sqlite3_result_value(context, values[0]);
    case SQLITE_FLOAT: {
        const double real = sqlite3_value_double(values[0]);
        // The range is tested first because casting a double outside 64 bits is undefined; written
        // as a negation, the test also refuses a NaN. The cast back then finds fractions: 3.0
        // passes as 3, while 3.5 becomes 3 and differs.
        if (!(real >= -9.2e18 && real <= 9.2e18) || static_cast<double>(static_cast<sqlite3_int64>(real)) != real)
            return refuseValue(context);
        return sqlite3_result_int64(context, static_cast<sqlite3_int64>(real));
    }
    case SQLITE_TEXT: {
        const unsigned char *begin = nullptr;
        int size = 0;
        if (!trimmedText(values[0], begin, size))
            return refuseValue(context);
        // A blank text counts as 0 here, while a real null stays null.
        if (size == 0)
            return sqlite3_result_int(context, 0);
        // An optional sign and at most 18 digits: nothing that overflows.
        int at = begin[0] == '+' || begin[0] == '-' ? 1 : 0;
        // A sign alone leaves no digit and is refused. "-042" starts at its second byte, runs
        // through 0, 4 and 42, and is negated at the end.
        if (size - at < 1 || size - at > 18)
            return refuseValue(context);
        sqlite3_int64 number = 0;
        for (; at < size; ++at) {
            if (begin[at] < '0' || begin[at] > '9')
                return refuseValue(context);
            number = number * 10 + (begin[at] - '0');
        }
        return sqlite3_result_int64(context, begin[0] == '-' ? -number : number);
    }
    default:
        return refuseValue(context);
    }
}

// Null stays null, and any number but zero is 1. Texts are not trimmed, so " 0" counts as 1.
void copiedYesNo(sqlite3_context *context, int, sqlite3_value **values)
{
    switch (sqlite3_value_type(values[0])) {
    case SQLITE_NULL:
        return sqlite3_result_null(context);
    case SQLITE_INTEGER:
        return sqlite3_result_int(context, sqlite3_value_int64(values[0]) != 0);
    case SQLITE_FLOAT:
        return sqlite3_result_int(context, sqlite3_value_double(values[0]) != 0);
    case SQLITE_TEXT: {
        const char *text = reinterpret_cast<const char *>(sqlite3_value_text(values[0]));
        const int size = sqlite3_value_bytes(values[0]);
        // The comparisons below stop at a NUL, so a text that holds one is refused before they
        // could judge just its first part.
        if (!text || std::memchr(text, 0, size_t(size)))
            return refuseValue(context);
        // As QVariant reads a text: false when empty, "0" or "false" in any case.
        return sqlite3_result_int(context, !(size == 0 || std::strcmp(text, "0") == 0 || sqlite3_stricmp(text, "false") == 0));
    }
    default:
        return refuseValue(context);
    }
}

// Stricter than the number conversion: 3.0 and "3" are refused too, so an id passes exactly as
// stored or the statement fails.
void wholeId(sqlite3_context *context, int, sqlite3_value **values)
{
    const int type = sqlite3_value_type(values[0]);
    if (type != SQLITE_NULL && type != SQLITE_INTEGER)
        return refuseValue(context);
    sqlite3_result_value(context, values[0]);
}


// Whether a text of size bytes may come out of the conversion longer than
// its column takes: a broken UTF-8 sequence grows into a replacement
// character each byte.
bool mayBeTooLong(const unsigned char *text, int size, const CopiedColumnLimit &limit)
{
    // These two tests spare most short texts the scan. A character takes at least one byte, so 50
    // bytes cannot exceed 50 characters; a broken byte can grow to three, so the byte limit is
    // held against three times the size. A limit of 0 sets no bound.
    const bool charactersAtRisk = limit.characters > 0 && size > limit.characters;
    const bool bytesAtRisk = limit.bytes > 0 && qint64(size) * 3 > limit.bytes;
    if (!charactersAtRisk && !bytesAtRisk)
        return false;
    qint64 characters = 0;
    for (int at = 0, bytes = 0; at < size; at += bytes) {
        codePointAt(text, at, size, bytes);
        if (bytes == 0)
            return true;
        ++characters;
    }
    // Only clean UTF-8 gets here, which does not grow, so the true size counts: 30 bytes under a
    // limit of 60 bytes are scanned (90 > 60) and then pass.
    return (limit.characters > 0 && characters > limit.characters) || (limit.bytes > 0 && size > limit.bytes);
}

// False means the value fits its limit as far as the kind tests it; true means only that it may
// not. Null is never a misfit, and a blob is one whatever the kind.
bool mayMisfit(sqlite3_value *value, const CopiedColumnLimit &limit)
{
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL)
        return false;
    if (type == SQLITE_BLOB)
        return true;
    switch (limit.kind) {
    case CopiedColumnLimit::Kind::Any:
        return false;
    case CopiedColumnLimit::Kind::WholeNumber:
        if (type != SQLITE_INTEGER)
            return true;
        return sqlite3_value_int64(value) < limit.least || sqlite3_value_int64(value) > limit.most;
    case CopiedColumnLimit::Kind::Text: {
        if (type == SQLITE_FLOAT)
            return true;
        // A whole number is read as its digits.
        const unsigned char *text = sqlite3_value_text(value);
        const int size = sqlite3_value_bytes(value);
        return !text || std::memchr(text, 0, size_t(size)) || mayBeTooLong(text, size, limit);
    }
    }
    // Each case above returns, so only a kind without a case gets here, and it counts as a
    // possible misfit.
    return true;
}

// The first argument is the zero-based place of the first value's limit, and the values follow:
// with (3, a, b), a is tested against limit 3 and b against limit 4. A row can thus be tested in
// several calls.
void mayMisfitRow(sqlite3_context *context, int count, sqlite3_value **values)
{
    const auto *limits = static_cast<const QVector<CopiedColumnLimit> *>(sqlite3_user_data(context));
    const qint64 first = count > 0 ? sqlite3_value_int64(values[0]) : -1;
    // For (3, a, b) the count is 3, so at least 3 + 3 - 1 = 5 limits must exist; this keeps the
    // lookup below within the list.
    if (first < 0 || first + count - 1 > limits->size())
        return sqlite3_result_error(context, "more values than columns", -1);
    for (int i = 1; i < count; ++i) {
        if (mayMisfit(values[i], limits->at(first + i - 1)))
            return sqlite3_result_int(context, 1);
    }
    sqlite3_result_int(context, 0);
}

} // namespace

// The limits are copied at registration, so a later change to the caller's list has no effect on
// the function. It takes any number of arguments, hence the callback's own check of the count.
DbError addMayMisfitFunction(const DbConnection &prmConnection, const QString &prmName,
                             const QVector<CopiedColumnLimit> &prmLimits)
{
    sqlite3 *handle = sqliteHandle(prmConnection);
    if (!handle)
        return engineError(QStringLiteral("Only a file database tests its values itself."));
    auto *limits = new QVector<CopiedColumnLimit>(prmLimits);
    // The engine owns the limits from here, and lets them go with the
    // function (on failure as well).
    if (sqlite3_create_function_v2(
            handle, prmName.toUtf8().constData(), -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, limits, mayMisfitRow,
            nullptr, nullptr, [](void *data) { delete static_cast<QVector<CopiedColumnLimit> *>(data); })
        != SQLITE_OK)
        return engineError(QString::fromUtf8(sqlite3_errmsg(handle)));
    return {};
}

DbError addCopiedValueFunctions(const DbConnection &prmConnection)
{
    sqlite3 *handle = sqliteHandle(prmConnection);
    if (!handle)
        return engineError(QStringLiteral("Only a file database converts values itself."));
    struct Function {
        const char *name;
        void (*call)(sqlite3_context *, int, sqlite3_value **);
    };
    static const Function functions[] = {
        {"axcopiedtext", copiedText},
        {"axcopiednumber", copiedNumber},
        {"axcopiedyesno", copiedYesNo},
        {"axwholeid", wholeId},
    };
    for (const Function &function : functions) {
        // Registered for exactly one argument, which is why the callbacks read values[0] without
        // looking at the count. A failure leaves the functions before it registered.
        if (sqlite3_create_function_v2(handle, function.name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                       function.call, nullptr, nullptr, nullptr)
            != SQLITE_OK)
            return engineError(QString::fromUtf8(sqlite3_errmsg(handle)));
    }
    return {};
}

// Replaces the whole content of the target with that of the source; both must be file databases
// with an open handle.
DbError copyFileDatabase(const DbConnection &prmFrom, const DbConnection &prmTo)
{
    sqlite3 *from = sqliteHandle(prmFrom);
    sqlite3 *to = sqliteHandle(prmTo);
    if (!from || !to)
        return engineError(QStringLiteral("Only an open file database can be copied as a whole."));
    // SQLite does not begin a backup onto a connection with an open transaction; asking first
    // gives an error that names the database.
    if (prmTo.inTransaction())
        return engineError(QStringLiteral("The database %1 is in the middle of a unit of work.").arg(prmTo.databaseName()));
    sqlite3_backup *copy = sqlite3_backup_init(to, "main", from, "main");
    if (!copy)
        return engineError(QString::fromUtf8(sqlite3_errmsg(to)));
    int step = SQLITE_OK;
    // Each step asks for all remaining pages (-1). Only a busy or locked database is tried again,
    // with 100 pauses of 100 ms at most, about ten seconds besides any waiting in the engine; any
    // other result ends the loop.
    for (int tries = 0; tries < 100; ++tries) {
        step = sqlite3_backup_step(copy, -1);
        if (step != SQLITE_BUSY && step != SQLITE_LOCKED)
            break;
        sqlite3_sleep(100);
    }
    // Finishing is due after a failed step too, as it frees the backup and rolls back an
    // incomplete copy. It does not report a step that stayed busy, so the last step's result is
    // checked as well.
    const int finished = sqlite3_backup_finish(copy);
    if (step != SQLITE_DONE || finished != SQLITE_OK)
        return engineError(
            QStringLiteral("%1 %2").arg(QString::fromUtf8(sqlite3_errstr(step)), QString::fromUtf8(sqlite3_errmsg(to))));
    // The target's idea of the tables is of before the copy.
    prmTo.forgetSchema();
    return {};
}
