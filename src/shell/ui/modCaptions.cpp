/*
 * Replaces the captions of a window's named controls by their translation, using the current
 * caption as the key for GetText.
 */
#include "modCaptions.h"

#include "clsTranslate.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace modCaptions {

namespace {

bool translated(const QString &name)
{
    static const char *const prefixes[] = {"mnu", "txt", "opt", "cmd", "btn", "chk", "frm"};
    const QString prefix = name.left(3).toLower();
    // Must come before the loop, where the prefix "mnu" would accept these names too.
    if (name.startsWith(QLatin1String("mnuMRU"), Qt::CaseInsensitive))
        return false;
    for (const char *p : prefixes) {
        if (prefix == QLatin1String(p))
            return true;
    }
    return false;
}

} // namespace

void fncTranslateCaptions(QWidget *prmWindow, const clsTranslate *prmTranslate)
{
    if (!prmWindow || !prmTranslate)
        return;
    // The search goes through all levels of children but leaves out the window itself, so its
    // title stays as it is.
    for (QObject *object : prmWindow->findChildren<QObject *>()) {
        if (!translated(object->objectName()))
            continue;
        // A control with a listed prefix but none of these five types, such as a line edit named
        // "txt...", keeps its text.
        if (auto *button = qobject_cast<QAbstractButton *>(object))
            button->setText(prmTranslate->GetText(button->text()));
        else if (auto *label = qobject_cast<QLabel *>(object))
            label->setText(prmTranslate->GetText(label->text()));
        else if (auto *group = qobject_cast<QGroupBox *>(object))
            group->setTitle(prmTranslate->GetText(group->title()));
        else if (auto *menu = qobject_cast<QMenu *>(object))
            menu->setTitle(prmTranslate->GetText(menu->title()));
        else if (auto *action = qobject_cast<QAction *>(object))
            action->setText(prmTranslate->GetText(action->text()));
    }
}

} // namespace modCaptions
