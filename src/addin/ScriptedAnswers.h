#pragma once

#include <QString>
#include <QStringList>

// Answers to the add-in's own questions for an office suite that runs
// without a person (a headless suite under a script): a comma list of
// "Yes", "No", "Ok" and "Cancel", taken in order. An answer counts only
// where the question offers that button; a question with no fitting answer
// left, or one nobody can see, takes the way out it offers (No, Cancel,
// Abort), never its consent.
namespace ScriptedAnswers {

// The answers of the list, in lower case, blanks and empty items left out.
QStringList fncParse(const QString &prmList);

// The answer to a question of that style: the next of prmAnswers (taken
// off the list) when the question offers it, else fncUnanswered(prmStyle).
int fncNext(QStringList &prmAnswers, int prmStyle);

// The answer of a question nobody answered: the question's way out.
int fncUnanswered(int prmStyle);

} // namespace ScriptedAnswers
