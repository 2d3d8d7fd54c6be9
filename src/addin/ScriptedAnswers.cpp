/*
 * Answers questions from a list of words instead of a person. fncParse makes the list; fncNext
 * takes one word per question, turns it into a button with answerOf and checks it with offers
 * against the question's buttons. Where it does not fit, or the list is empty, fncUnanswered
 * chooses.
 */
#include "ScriptedAnswers.h"

#include "PromptService.h"

namespace ScriptedAnswers {

namespace {

// Whether a question with those buttons offers the answer.
bool offers(int prmButtons, int prmAnswer)
{
    switch (prmButtons) {
    case prompt::OkOnly: return prmAnswer == prompt::Ok;
    case prompt::OkCancel: return prmAnswer == prompt::Ok || prmAnswer == prompt::Cancel;
    case prompt::AbortRetryIgnore:
        return prmAnswer == prompt::Abort || prmAnswer == prompt::Retry || prmAnswer == prompt::Ignore;
    case prompt::YesNoCancel: return prmAnswer == prompt::Yes || prmAnswer == prompt::No || prmAnswer == prompt::Cancel;
    case prompt::YesNo: return prmAnswer == prompt::Yes || prmAnswer == prompt::No;
    case prompt::RetryCancel: return prmAnswer == prompt::Retry || prmAnswer == prompt::Cancel;
    default: return prmAnswer == prompt::Ok;
    }
}

int answerOf(const QString &prmWord)
{
    if (prmWord == QLatin1String("yes"))
        return prompt::Yes;
    if (prmWord == QLatin1String("no"))
        return prompt::No;
    if (prmWord == QLatin1String("ok"))
        return prompt::Ok;
    if (prmWord == QLatin1String("cancel"))
        return prompt::Cancel;
    // 0 stands for no answer; a word such as "retry" ends here too.
    return 0;
}

} // namespace

QStringList fncParse(const QString &prmList)
{
    QStringList answers;
    for (const QString &item : prmList.split(QLatin1Char(','))) {
        const QString word = item.trimmed().toLower();
        // The list "Yes, ,NO" gives "yes" and "no".
        if (!word.isEmpty())
            answers << word;
    }
    return answers;
}

int fncNext(QStringList &prmAnswers, int prmStyle)
{
    // The word is used up even when it does not fit: "ok" at a yes/no question gives No, and the
    // following question gets the next word.
    const int answer = prmAnswers.isEmpty() ? 0 : answerOf(prmAnswers.takeFirst());
    return offers(prompt::buttonsOf(prmStyle), answer) ? answer : fncUnanswered(prmStyle);
}

int fncUnanswered(int prmStyle)
{
    switch (prompt::buttonsOf(prmStyle)) {
    case prompt::OkCancel:
    case prompt::YesNoCancel:
    case prompt::RetryCancel: return prompt::Cancel;
    case prompt::YesNo: return prompt::No;
    case prompt::AbortRetryIgnore: return prompt::Abort;
    // A question with Ok alone has no other way out.
    default: return prompt::Ok;
    }
}

} // namespace ScriptedAnswers
