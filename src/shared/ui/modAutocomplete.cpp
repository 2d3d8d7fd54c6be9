#include "modAutocomplete.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>

namespace modAutocomplete {

namespace {

// The error numbers a caller sees for a missing box and for a control that
// has no text to complete.
constexpr qint32 errNoObject = 91;
constexpr qint32 errNotSupported = 438;

// Tab and Shift+Tab step through the open suggestion list instead of
// leaving the box.
class TabThroughSuggestions final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
            return false;
        auto *view = static_cast<QAbstractItemView *>(watched);
        const int rows = view->model()->rowCount();
        if (rows == 0)
            return false;
        const int current = view->currentIndex().isValid() ? view->currentIndex().row() : -1;
        const int next = key == Qt::Key_Tab ? (current + 1) % rows : (current <= 0 ? rows - 1 : current - 1);
        view->setCurrentIndex(view->model()->index(next, 0));
        return true;
    }
};

QLineEdit *lineEditOf(QWidget *widget)
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit;
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->lineEdit();
    return nullptr;
}

} // namespace

qint32 fncSetAutoComplete(QWidget *prmTextBox, qint32 prmFlags)
{
    if (!prmTextBox)
        return errNoObject;
    QLineEdit *edit = lineEditOf(prmTextBox);
    if (!edit)
        return errNotSupported;

    auto *completer = new QCompleter(edit);
    auto *model = new QFileSystemModel(completer);
    QDir::Filters filters = QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot;
    if (!(prmFlags & FileSystemDirs))
        filters |= QDir::Files;
    model->setFilter(filters);
    model->setRootPath(QString());
    completer->setModel(model);
    // The model reads a folder only when it is asked for that folder by its
    // path; asking for the folder being typed in lets its entries arrive,
    // and the completer offers them as soon as they are read.
    QObject::connect(edit, &QLineEdit::textEdited, model, [model](const QString &text) {
        const QString folder = text.endsWith(QLatin1Char('/')) ? text : QFileInfo(text).path();
        if (QFileInfo(folder).isAbsolute())
            model->index(folder);
    });
    if (prmFlags & UseTab)
        completer->popup()->installEventFilter(new TabThroughSuggestions(completer));
    edit->setCompleter(completer);
    return 0;
}

} // namespace modAutocomplete
