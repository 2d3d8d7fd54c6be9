/*
 * Places, sizes and captions the controls of the dossier windows. Measures arrive in twips and go
 * through twipsRect, so callers hand over design measures and get pixels. translateCaptions walks
 * a widget tree and translates from the Dutch that dutch() keeps on each control in a dynamic
 * property, passing over what skipped() rules out. A choice dialog needs two calls in order:
 * placeChoiceDialog gives the label its design width, and fitChoiceDialog, once the texts are set,
 * measures against that width.
 */
#include "DossierUiHelpers.h"

#include "Twips.h"
#include "clsTranslate.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

namespace dossierui {

namespace {

const char *const kDutch = "archivonDutchCaption";
const char *const kData = "archivonData";

// The caption as first set, in Dutch.
QString dutch(QObject *control, const QString &shown)
{
    // Only the first call stores shown. Later calls get the kept Dutch back, as shown may by then
    // be a translation; a caption that code sets in between is thus replaced at the next
    // translation.
    const QVariant kept = control->property(kDutch);
    if (kept.isValid())
        return kept.toString();
    control->setProperty(kDutch, shown);
    return shown;
}

// The object name is put in lower case but the prefixes are not, so callers must give them in
// lower case.
bool skipped(const QObject *control, const QStringList &prefixes)
{
    if (control->property(kData).toBool())
        return true;
    const QString name = control->objectName().toLower();
    for (const QString &prefix : prefixes) {
        if (name.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips::toPixels(left), twips::toPixels(top), twips::toPixels(width), twips::toPixels(height));
}

void markAsData(QWidget *control)
{
    control->setProperty(kData, true);
}

void translateCaptions(QWidget *root, const clsTranslate *translate, const QStringList &skippedPrefixes,
                       bool windowCaption)
{
    if (!root || !translate)
        return;
    const auto translated = [translate](QObject *control, const QString &shown) {
        const QString text = dutch(control, shown);
        return text.isEmpty() ? text : translate->GetText(text);
    };
    if (windowCaption)
        root->setWindowTitle(translated(root, root->windowTitle()));
    const QList<QWidget *> controls = root->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        if (skipped(control, skippedPrefixes))
            continue;
        if (auto *label = qobject_cast<QLabel *>(control))
            label->setText(translated(label, label->text()));
        else if (auto *button = qobject_cast<QAbstractButton *>(control))
            button->setText(translated(button, button->text()));
        else if (auto *group = qobject_cast<QGroupBox *>(control))
            group->setTitle(translated(group, group->title()));
    }
}

void placeChoiceDialog(QDialog *dialog, QLabel *label, QComboBox *list, QPushButton *ok, QPushButton *cancel)
{
    dialog->setFixedSize(twipsRect(0, 0, 6030, 1110).size());
    label->setObjectName(QStringLiteral("lblType"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(twipsRect(120, 240, 1215, 315));
    list->setObjectName(QStringLiteral("cmbType"));
    list->setEditable(false);
    list->setGeometry(twipsRect(1440, 240, 2535, 315));
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setGeometry(twipsRect(4680, 120, 1215, 375));
    ok->setDefault(true);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setGeometry(twipsRect(4680, 600, 1215, 375));
}

void fitChoiceDialog(QDialog *dialog, const clsTranslate *translate, QLabel *label, QComboBox *list, QPushButton *ok,
                     QPushButton *cancel)
{
    cancel->setText(translatedText(translate, QStringLiteral("Annuleren")));
    // In pixels: a label placed 81 wide whose text wants 100 gives 19, and the list, both buttons
    // and the frame shift or widen by those 19. A text that fits leaves the design as it is.
    const int grow = label->sizeHint().width() - label->width();
    if (grow <= 0)
        return;
    label->resize(label->width() + grow, label->height());
    for (QWidget *moved : std::initializer_list<QWidget *>{list, ok, cancel})
        moved->move(moved->x() + grow, moved->y());
    dialog->setFixedSize(dialog->width() + grow, dialog->height());
}

} // namespace dossierui
