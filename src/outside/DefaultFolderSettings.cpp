/*
 * Keeps a list of folder paths per settings key, with a list of descriptions for each folder and
 * one for the tab itself, stored as numbered rows through clsSettings. load reads a key into
 * lclContent. Each edit checks its arguments, builds a complete changed Content and passes it to
 * write, which replaces the stored rows inside one transaction. lclContent takes over the change
 * only after the commit, so a refused or failed edit leaves it as it was. copySettings works on
 * the two keys and the connection it is given and leaves the loaded content alone.
 */
#include "DefaultFolderSettings.h"

#include "clsSettings.h"

#include <limits>

namespace {

const QString kSeparator = QStringLiteral("\\");
const QString kCounter = QStringLiteral("Counter");

// The counter as the description lookup reads it: its leading digits, a
// 16-bit number; a larger one is a damaged row and counts as none.
qint32 counterValue(const QString &text)
{
    qint64 value = 0;
    for (const QChar c : text.trimmed()) {
        if (!c.isDigit())
            break;
        value = value * 10 + c.digitValue();
        // Checked after every digit, so the value cannot overflow however long the text is.
        // "12abc" gives 12, "-3" gives 0 because the minus sign is no digit, and "40000" gives 0
        // at its fifth digit.
        if (value > std::numeric_limits<qint16>::max())
            return 0;
    }
    return qint32(value);
}

// Always returns false, so a caller can fill the error and leave in one statement. When the
// settings report no error of their own a general one is put in, so a failure never arrives with
// an empty error.
bool fail(clsSettings &settings, DbError &error)
{
    error = settings.lastError();
    if (!error.isError())
        error = {ado::adErrEngine, QStringLiteral("The settings could not be read or written."), {}};
    return false;
}

// The numbered values of one section ("Folder1", "Description1" ...):
// Counter tells how many there are; a missing number is skipped.
bool readList(clsSettings &settings, const QString &section, const QString &name, QStringList &list,
              DbError &error)
{
    list.clear();
    QString counter;
    // A counter that is not there, with no error reported, means an empty list and counts as
    // success; only a real error makes this false.
    if (!settings.GetSetting(section, kCounter, counter, true))
        return !settings.lastError().isError() || fail(settings, error);
    const qint32 count = counterValue(counter);
    for (qint32 i = 1; i <= count; ++i) {
        QString value;
        // With a counter of 3 and no "Folder2", the list gets two entries, and the next writeList
        // numbers them 1 and 2.
        if (settings.GetSetting(section, name + QString::number(i), value, false))
            list << value;
        else if (settings.lastError().isError())
            return fail(settings, error);
    }
    return true;
}

bool writeList(clsSettings &settings, const QString &section, const QString &name, const QStringList &list,
               DbError &error)
{
    // The whole section goes first, so a list shortened from five entries to three leaves no
    // fourth and fifth row behind.
    if (!settings.DeleteSection(section))
        return fail(settings, error);
    // An empty list is stored as no section at all, which readList reads back as empty.
    if (list.isEmpty())
        return true;
    if (!settings.SaveSetting(section, kCounter, QString::number(list.size())))
        return fail(settings, error);
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!settings.SaveSetting(section, name + QString::number(i + 1), list.at(i)))
            return fail(settings, error);
    }
    return true;
}

// A folder counts as being under itself. The separator is part of the comparison, so "A\X" is
// under "A" but "AB" is not.
bool isUnder(const QString &folder, const QString &parent)
{
    return folder.compare(parent, Qt::CaseInsensitive) == 0
        || folder.startsWith(parent + kSeparator, Qt::CaseInsensitive);
}

// "A\B\C" gives "A\B"; a top folder such as "A" gives an empty string, which stands for the top
// level.
QString parentOf(const QString &folder)
{
    const qsizetype cut = folder.lastIndexOf(kSeparator);
    return cut < 0 ? QString() : folder.left(cut);
}

} // namespace

QString DefaultFolderSettings::folderListSection(const QString &prmKey)
{
    return prmKey + kSeparator + QStringLiteral("Folders");
}

// For key "K", folder "A\B" leads to "K\A\B Description" and an empty folder to "K\Empty
// description".
QString DefaultFolderSettings::descriptionSection(const QString &prmKey, const QString &prmFolder)
{
    // The tab's own list is the one the lookup falls back on.
    if (prmFolder.isEmpty())
        return prmKey + kSeparator + QStringLiteral("Empty description");
    return prmKey + kSeparator + prmFolder + QStringLiteral(" Description");
}

QString DefaultFolderSettings::childPath(const QString &prmParent, const QString &prmName)
{
    return prmParent.isEmpty() ? prmName.trimmed() : prmParent + kSeparator + prmName.trimmed();
}

// A separator in the name would create an extra level, so it is refused. "Empty" is refused only
// at the top: below "A" the section becomes "<key>\A\Empty Description", which clashes with
// nothing.
bool DefaultFolderSettings::isValidName(const QString &prmParent, const QString &prmName)
{
    const QString name = prmName.trimmed();
    if (name.isEmpty() || name.contains(kSeparator))
        return false;
    // "<key>\Empty Description" is the tab's own list: a top folder of
    // that name would share it.
    return !(prmParent.isEmpty() && name.compare(QStringLiteral("Empty"), Qt::CaseInsensitive) == 0);
}

bool DefaultFolderSettings::read(const DbConnection &connection, const QString &key, Content &content,
                                 DbError &error)
{
    content = {};
    clsSettings settings;
    settings.setDbConnection(connection);
    if (!readList(settings, folderListSection(key), QStringLiteral("Folder"), content.folders, error))
        return false;
    // The empty path in front stands for the tab's own list, so one loop reads it along with the
    // folders.
    QStringList paths{QString()};
    paths << content.folders;
    for (const QString &path : std::as_const(paths)) {
        QStringList list;
        if (!readList(settings, descriptionSection(key, path), QStringLiteral("Description"), list, error))
            return false;
        // Folders without descriptions get no entry; looking them up later yields an empty list
        // all the same.
        if (!list.isEmpty())
            content.descriptions.insert(folderKey(path), list);
    }
    return true;
}

// Opens no transaction itself. It deletes before it writes, so callers must run it inside one, as
// write and copySettings do, or a failure halfway would lose rows.
bool DefaultFolderSettings::replace(const DbConnection &connection, const QString &key, const Content &stored,
                                    const Content &wanted, DbError &error)
{
    clsSettings settings;
    settings.setDbConnection(connection);
    // The sections of the old folders go first, since the loop below visits only the wanted ones.
    // After renaming "A" to "B", the section "A Description" would otherwise remain.
    QStringList gone{QString()};
    gone << stored.folders;
    for (const QString &path : std::as_const(gone)) {
        if (!settings.DeleteSection(descriptionSection(key, path)))
            return fail(settings, error);
    }
    if (!writeList(settings, folderListSection(key), QStringLiteral("Folder"), wanted.folders, error))
        return false;
    QStringList paths{QString()};
    paths << wanted.folders;
    for (const QString &path : std::as_const(paths)) {
        const QStringList list = wanted.descriptions.value(folderKey(path));
        // Called for empty lists too, because that removes any section still present under the
        // folder's name.
        if (!writeList(settings, descriptionSection(key, path), QStringLiteral("Description"), list, error))
            return false;
    }
    return true;
}

DbError DefaultFolderSettings::load(const QString &prmKey)
{
    // Stored even when empty, so that later edits are refused until a key is loaded.
    lclKey = prmKey;
    lclContent = {};
    if (prmKey.isEmpty())
        return refusal(NoKey);
    DbError error;
    // A failed read can leave part of the lists filled, so the content is emptied instead of
    // showing half of it.
    if (!read(lclDbConnection, prmKey, lclContent, error))
        lclContent = {};
    return error;
}

QStringList DefaultFolderSettings::descriptions(const QString &prmFolder) const
{
    return lclContent.descriptions.value(folderKey(prmFolder));
}

// Upper and lower case count as equal. The empty path means the top level or the tab itself, so
// callers that accept it test for it before searching here.
int DefaultFolderSettings::indexOf(const QString &folder) const
{
    for (qsizetype i = 0; i < lclContent.folders.size(); ++i) {
        if (lclContent.folders.at(i).compare(folder, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

DbError DefaultFolderSettings::write(const Content &wanted)
{
    DbTransaction unit(lclDbConnection);
    if (!unit.isActive())
        return unit.error();
    // What is stored now, not what was read earlier: another program may
    // have changed the key meanwhile, and none of its rows may stay behind.
    Content stored;
    DbError error;
    // replace runs only if the read succeeded, as it needs the stored folders to know which
    // sections to delete.
    if (!read(lclDbConnection, lclKey, stored, error) || !replace(lclDbConnection, lclKey, stored, wanted, error))
        return error;
    if (!unit.commit())
        return {ado::adErrEngine, QStringLiteral("The changes could not be committed."), {}};
    lclContent = wanted;
    return {};
}

// The enum value serves as the error number, so callers can tell the refusals apart. A value
// without a case of its own gets the text about the missing key.
DbError DefaultFolderSettings::refusal(Refusal prmRefusal)
{
    switch (prmRefusal) {
    case InvalidName:
        return {prmRefusal, QStringLiteral("A folder name may not be empty or hold \\, nor be \"Empty\" at the top."), {}};
    case Exists:
        return {prmRefusal, QStringLiteral("A folder of that name exists already."), {}};
    case NotFound:
        return {prmRefusal, QStringLiteral("The folder is not there."), {}};
    case NoKey:
        break;
    }
    return {prmRefusal, QStringLiteral("No settings key is given."), {}};
}

DbError DefaultFolderSettings::addFolder(const QString &prmParent, const QString &prmName)
{
    if (lclKey.isEmpty())
        return refusal(NoKey);
    if (!prmParent.isEmpty() && indexOf(prmParent) < 0)
        return refusal(NotFound);
    if (!isValidName(prmParent, prmName))
        return refusal(InvalidName);
    const QString path = childPath(prmParent, prmName);
    if (indexOf(path) >= 0)
        return refusal(Exists);
    Content wanted = lclContent;
    // Behind the last folder of its parent, so that the parent's folders
    // stay together in the order they were made.
    qsizetype at = wanted.folders.size();
    if (!prmParent.isEmpty()) {
        // With folders A, A\X, B and a new Y under A, the search starts at 1, passes A\X and stops
        // at B, so A\Y goes in at index 2. A top folder is added at the end.
        at = indexOf(prmParent) + 1;
        while (at < wanted.folders.size() && isUnder(wanted.folders.at(at), prmParent))
            ++at;
    }
    wanted.folders.insert(at, path);
    return write(wanted);
}

DbError DefaultFolderSettings::renameFolder(const QString &prmFolder, const QString &prmName)
{
    if (lclKey.isEmpty())
        return refusal(NoKey);
    if (indexOf(prmFolder) < 0)
        return refusal(NotFound);
    // The parent comes from the stored path, so its spelling is kept even if the caller wrote it
    // in another case.
    const QString parent = parentOf(lclContent.folders.at(indexOf(prmFolder)));
    if (!isValidName(parent, prmName))
        return refusal(InvalidName);
    const QString renamed = childPath(parent, prmName);
    const int existing = indexOf(renamed);
    // Finding the folder itself is allowed, which makes it possible to change only the case of a
    // name.
    if (existing >= 0 && existing != indexOf(prmFolder))
        return refusal(Exists);
    const QString old = lclContent.folders.at(indexOf(prmFolder));
    Content wanted;
    for (const QString &folder : std::as_const(lclContent.folders)) {
        // Subfolders move along. Renaming "A" to "B" keeps what follows the old path, so "A\X"
        // becomes "B" plus "\X".
        const QString moved = isUnder(folder, old) ? renamed + folder.mid(old.size()) : folder;
        wanted.folders << moved;
        const QStringList list = lclContent.descriptions.value(folderKey(folder));
        if (!list.isEmpty())
            wanted.descriptions.insert(folderKey(moved), list);
    }
    // The tab's own list belongs to no folder, so the loop passes it by; without this step the
    // rename would drop it.
    if (const QStringList own = descriptions(QString()); !own.isEmpty())
        wanted.descriptions.insert(folderKey(QString()), own);
    return write(wanted);
}

DbError DefaultFolderSettings::deleteFolder(const QString &prmFolder)
{
    if (lclKey.isEmpty())
        return refusal(NoKey);
    const int index = indexOf(prmFolder);
    if (index < 0)
        return refusal(NotFound);
    const QString old = lclContent.folders.at(index);
    Content wanted = lclContent;
    wanted.folders.clear();
    // Subfolders go with their folder, and so do their descriptions. Deleting A from A, A\X, AB
    // leaves only AB, and the tab's own list stays.
    for (const QString &folder : std::as_const(lclContent.folders)) {
        if (isUnder(folder, old))
            wanted.descriptions.remove(folderKey(folder));
        else
            wanted.folders << folder;
    }
    return write(wanted);
}

DbError DefaultFolderSettings::setDescriptions(const QString &prmFolder, const QStringList &prmDescriptions)
{
    if (lclKey.isEmpty())
        return refusal(NoKey);
    if (!prmFolder.isEmpty() && indexOf(prmFolder) < 0)
        return refusal(NotFound);
    Content wanted = lclContent;
    // An empty list removes the entry, the same form in which read leaves a folder without
    // descriptions.
    if (prmDescriptions.isEmpty())
        wanted.descriptions.remove(folderKey(prmFolder));
    else
        wanted.descriptions.insert(folderKey(prmFolder), prmDescriptions);
    return write(wanted);
}

DbError DefaultFolderSettings::copySettings(const DbConnection &prmDbConnection, const QString &prmNewKey,
                                            const QString &prmExistingKey)
{
    if (prmNewKey.isEmpty() || prmExistingKey.isEmpty())
        return refusal(NoKey);
    // Keys that differ only in case count as one, so there is nothing to copy and this is a
    // success.
    if (prmNewKey.compare(prmExistingKey, Qt::CaseInsensitive) == 0)
        return {};
    DbTransaction unit(prmDbConnection);
    if (!unit.isActive())
        return unit.error();
    Content existing;
    Content stored;
    DbError error;
    // Both keys are read before anything is deleted. The new key ends up with exactly the existing
    // key's lists: what it held before is replaced, not merged.
    if (!read(prmDbConnection, prmExistingKey, existing, error) || !read(prmDbConnection, prmNewKey, stored, error)
        || !replace(prmDbConnection, prmNewKey, stored, existing, error))
        return error;
    if (!unit.commit())
        return {ado::adErrEngine, QStringLiteral("The changes could not be committed."), {}};
    return {};
}
