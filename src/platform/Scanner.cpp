/*
 * Hands out the installed scanner, or else a SANE one built on first use.
 */
#include "Scanner.h"

#include "SaneScanner.h"

namespace {

Scanner *g_scanner = nullptr;

} // namespace

Scanner &Scanner::instance()
{
    static SaneScanner sane;
    return g_scanner ? *g_scanner : sane;
}

void Scanner::setInstance(Scanner *scanner)
{
    g_scanner = scanner;
}
