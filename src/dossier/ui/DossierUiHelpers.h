#pragma once

#include <QRect>
#include <QStringList>

class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QWidget;
class clsTranslate;

namespace dossierui {

// A rectangle given in twips, in logical pixels.
QRect twipsRect(int left, int top, int width, int height);

// Replaces the caption of root's window and of every control below it
// whose object name does not begin (without case) with one of
// skippedPrefixes by its translation. The Dutch caption is kept with the
// control, so that setting another translator translates from Dutch
// again. Controls marked with markAsData() are left alone: what they show
// is data, not a text of the program. Nothing happens without a translator.
void translateCaptions(QWidget *root, const clsTranslate *translate, const QStringList &skippedPrefixes,
                       bool windowCaption);
void markAsData(QWidget *control);

// The small choice dialogs (a type, a tab type): a fixed frame of 6030 x
// 1110 twips, the label right-aligned left of a list that takes no typing,
// OK (the default button) and Cancel stacked at the right.
void placeChoiceDialog(QDialog *dialog, QLabel *label, QComboBox *list, QPushButton *ok, QPushButton *cancel);
// Once a choice dialog has its texts: Cancel in the translator's language,
// and a label that needs more room than the design gives it gets it, the
// list and the buttons moving right and the frame widening with them.
void fitChoiceDialog(QDialog *dialog, const clsTranslate *translate, QLabel *label, QComboBox *list, QPushButton *ok,
                     QPushButton *cancel);

} // namespace dossierui
