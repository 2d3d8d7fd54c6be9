#include "ThunderbirdHost.h"

#include "NativeMessaging.h"
#include "PromptService.h"

#include <QDebug>
#include <QFile>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <optional>

using namespace AddinHost;

namespace {

// The bars of the mail program as the add-in sees them. The extension's
// buttons are fixed in its manifest, so these only hold what the add-in
// puts on them for the length of one message.
class MemoryButton final : public Button {
public:
    QString caption() const override { return m_caption; }
    bool setCaption(const QString &prmCaption) override
    {
        m_caption = prmCaption;
        return true;
    }
    bool setStyle(int) override { return true; }
    bool setTag(const QString &) override { return true; }
    bool setOnAction(const QString &) override { return true; }
    bool setTooltipText(const QString &) override { return true; }
    bool setEnabled(bool) override { return true; }
    bool setVisible(bool) override { return true; }
    bool deleteControl() override { return true; }

private:
    QString m_caption;
};

class MemoryBar final : public CommandBar {
public:
    explicit MemoryBar(QString name)
        : m_name(std::move(name))
    {
    }
    QString name() const override { return m_name; }
    int controlCount() const override { return int(m_controls.size()); }
    ButtonPtr control(int prmIndex) override { return m_controls.value(prmIndex - 1); }
    ButtonPtr addControl(int) override
    {
        m_controls << std::make_shared<MemoryButton>();
        return m_controls.last();
    }
    bool setPosition(int) override { return true; }
    bool setEnabled(bool) override { return true; }
    bool setVisible(bool) override { return true; }
    bool deleteBar() override
    {
        m_controls.clear();
        return true;
    }

private:
    QString m_name;
    QList<ButtonPtr> m_controls;
};

class MemoryBars final : public CommandBars {
public:
    MemoryBars() { m_bars << std::make_shared<MemoryBar>(QStringLiteral("Standard")); }
    CommandBarPtr item(const QString &prmName) override
    {
        for (const CommandBarPtr &bar : std::as_const(m_bars)) {
            if (bar->name() == prmName)
                return bar;
        }
        return nullptr;
    }
    CommandBarPtr add(const QString &prmName) override
    {
        m_bars << std::make_shared<MemoryBar>(prmName);
        return m_bars.last();
    }

private:
    QList<CommandBarPtr> m_bars;
};

// A selected mail: its subject as the mail program shows it, and its
// source, which is written as it came, so that a mail program opens the
// file again as the mail it was.
class Mail final : public Item {
public:
    // No source: the mail program could not read the mail, which is then
    // not saved, and the person hears which mail that was.
    Mail(QString subject, std::optional<QByteArray> source)
        : m_subject(std::move(subject))
        , m_source(std::move(source))
    {
    }
    int itemClass() const override { return olMail; }
    QString subject() const override { return m_subject; }
    QString property(const QString &) const override { return {}; }
    bool saveAs(const QString &prmPath, QString *prmWhy) override
    {
        if (!m_source) {
            *prmWhy = QStringLiteral("The mail program could not read the mail's source.");
            return false;
        }
        QFile file(prmPath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(*m_source) == m_source->size()
            && file.flush()) {
            return true;
        }
        *prmWhy = file.errorString();
        return false;
    }

private:
    QString m_subject;
    std::optional<QByteArray> m_source;
};

// A value of a contact as one item of the add-in's TAB list: a TAB would
// split it and a line break would end the command file's line.
QString oneLine(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return line.trimmed();
}

// An address-book contact with the properties of a contact as the add-in
// reads them, taken from the mail program's own (home and work address).
class Contact final : public Item {
public:
    Contact(QString id, QJsonObject properties)
        : m_id(std::move(id))
        , m_properties(std::move(properties))
    {
    }
    int itemClass() const override { return olContact; }
    QString subject() const override { return property(QStringLiteral("FullName")); }
    QString property(const QString &prmName) const override
    {
        if (prmName == QLatin1String("EntryID"))
            return oneLine(m_id);
        if (prmName == QLatin1String("FullName")) {
            const QString shown = own(QStringLiteral("DisplayName"));
            if (!shown.isEmpty())
                return shown;
            return oneLine(own(QStringLiteral("FirstName")) + QLatin1Char(' ') + own(QStringLiteral("LastName")));
        }
        for (const auto &[prefix, side] : {std::pair{QLatin1String("HomeAddress"), QLatin1String("Home")},
                                          std::pair{QLatin1String("BusinessAddress"), QLatin1String("Work")}}) {
            if (!prmName.startsWith(prefix))
                continue;
            const QString part = prmName.mid(prefix.size());
            const QString street =
                oneLine(this->own(side + QLatin1String("Address")) + QLatin1Char(' ') + this->own(side + QLatin1String("Address2")));
            const QString postalCode = this->own(side + QLatin1String("ZipCode"));
            const QString city = this->own(side + QLatin1String("City"));
            if (part.isEmpty())
                return oneLine(QStringList{street, postalCode, city}.join(QLatin1Char(' ')));
            if (part == QLatin1String("Street"))
                return street;
            if (part == QLatin1String("PostalCode"))
                return postalCode;
            if (part == QLatin1String("City"))
                return city;
            return {};
        }
        return {};
    }
    bool saveAs(const QString &, QString *prmWhy) override
    {
        *prmWhy = QStringLiteral("A contact is not saved as a file.");
        return false;
    }

private:
    QString own(const QString &name) const { return oneLine(m_properties.value(name).toString()); }

    QString m_id;
    QJsonObject m_properties;
};

class MailExplorer final : public Explorer {
public:
    explicit MailExplorer(QList<ItemPtr> selection)
        : m_selection(std::move(selection))
    {
    }
    QList<ItemPtr> selection() override { return m_selection; }
    CommandBarsPtr commandBars() override { return m_bars; }

private:
    QList<ItemPtr> m_selection;
    CommandBarsPtr m_bars = std::make_shared<MemoryBars>();
};

// The shown mail whose sender is a contact stands for the contact's window.
class ContactWindow final : public Inspector {
public:
    explicit ContactWindow(ItemPtr contact)
        : m_contact(std::move(contact))
    {
    }
    CommandBarsPtr commandBars() override { return m_bars; }
    ItemPtr currentItem() override { return m_contact; }

private:
    ItemPtr m_contact;
    CommandBarsPtr m_bars = std::make_shared<MemoryBars>();
};

class MailProgram final : public Application {
public:
    explicit MailProgram(QList<ItemPtr> selection)
        : m_explorer(std::make_shared<MailExplorer>(std::move(selection)))
    {
    }
    QString name() const override { return ThunderbirdHost::kProgramName; }
    Kind kind() const override { return Kind::Mail; }
    // The bars of a mail program belong to its explorer.
    CommandBarsPtr commandBars() override { return nullptr; }
    bool hasInspectors() const override { return true; }
    ExplorerPtr activeExplorer() override { return m_explorer; }
    int documentCount() override { return 0; }
    DocumentPtr activeDocument() override { return nullptr; }
    bool setVisible(bool) override { return true; }

private:
    ExplorerPtr m_explorer;
};

// What the add-in says goes back to the extension, which shows it under
// the add-in's own title; no question is asked on this road, and one that
// were would get its way out.
class AnswerPrompts final : public PromptService {
public:
    int msgBox(const QString &text, int style, const QString &) override
    {
        m_messages << text;
        if (prompt::iconOf(style) == prompt::Critical)
            m_failed = true;
        return prompt::buttonsOf(style) == prompt::OkOnly ? int(prompt::Ok) : int(prompt::Cancel);
    }
    QString inputBox(const QString &, const QString &, const QString &, bool *accepted) override
    {
        if (accepted)
            *accepted = false;
        return {};
    }
    QStringList m_messages;
    bool m_failed = false;
};

QJsonObject replyOf(bool ok, const QStringList &messages)
{
    return QJsonObject{{QStringLiteral("ok"), ok}, {QStringLiteral("messages"), QJsonArray::fromStringList(messages)}};
}

QJsonObject refusal(const QString &why)
{
    return replyOf(false, {why});
}

// A text of the add-in in the user's language.
QString userText(const clsConnect::Seams &seams, const QString &dutch, const QStringList &values = {})
{
    return clsConnect(seams).userText(dutch, values);
}

// A message the host cannot read comes from an extension that does not
// match the host: the person is told how to put the two right again, the
// log what was wrong.
QJsonObject unreadable(const clsConnect::Seams &seams, const QString &detail)
{
    qWarning().noquote() << "archivonmailhost:" << detail;
    return refusal(userText(seams, QStringLiteral("Archivon kon het verzoek van Thunderbird niet lezen. Registreer de "
                                                  "uitbreiding opnieuw met \"archivonaddin register Thunderbird\" en "
                                                  "start Thunderbird opnieuw.")));
}

// The address in "Name <address>", or the text itself.
QString addressOf(const QString &sender)
{
    const qsizetype open = sender.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = sender.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close > open)
        return sender.mid(open + 1, close - open - 1).trimmed();
    return sender.trimmed();
}

// Runs one action of the add-in on a mail program that holds the items.
QJsonObject runAction(QList<ItemPtr> selection, const ItemPtr &contact, clsConnect::Seams seams)
{
    AnswerPrompts prompts;
    seams.prompts = &prompts;
    clsConnect connect(std::move(seams));
    connect.OnConnection(std::make_shared<MailProgram>(std::move(selection)), ext_cm_Startup);
    connect.OnStartupComplete();
    if (contact) {
        connect.glbInspectors_NewInspector(std::make_shared<ContactWindow>(contact));
        connect.glbOpenButton_Click();
    } else {
        connect.glbButton_Click();
    }
    connect.OnBeginShutdown();
    connect.OnDisconnection(ext_dm_HostShutdown);
    return replyOf(!prompts.m_failed, prompts.m_messages);
}

QJsonObject storeMails(const QJsonObject &message, clsConnect::Seams seams)
{
    const QJsonValue mails = message.value(QStringLiteral("mails"));
    if (!mails.isArray())
        return unreadable(seams, QStringLiteral("The message names no mails."));
    // A tab that shows no mail, or a mail tab without a selection.
    if (mails.toArray().isEmpty())
        return refusal(userText(seams, QStringLiteral("Er is geen mail gekozen. Kies de mails die u wilt opslaan en "
                                                      "probeer het opnieuw.")));
    QList<ItemPtr> selection;
    for (const QJsonValue &value : mails.toArray()) {
        const QJsonObject mail = value.toObject();
        const QString subject = mail.value(QStringLiteral("subject")).toString();
        // A mail the extension could not read goes on as one that is not
        // saved.
        if (value.isObject() && mail.value(QStringLiteral("unread")).toBool()) {
            selection << std::make_shared<Mail>(subject, std::nullopt);
            continue;
        }
        const QJsonValue raw = mail.value(QStringLiteral("raw"));
        if (!value.isObject() || !raw.isString())
            return unreadable(seams, QStringLiteral("A mail of the message has no source."));
        const auto source = QByteArray::fromBase64Encoding(raw.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!source)
            return unreadable(seams, QStringLiteral("The source of a mail is not base64."));
        selection << std::make_shared<Mail>(subject, *source);
    }
    return runAction(std::move(selection), nullptr, std::move(seams));
}

QJsonObject openContact(const QJsonObject &message, clsConnect::Seams seams)
{
    const QJsonValue sender = message.value(QStringLiteral("sender"));
    const QJsonValue contacts = message.value(QStringLiteral("contacts"));
    if (sender.isNull() && contacts.isArray())
        return refusal(userText(seams, QStringLiteral("Er wordt geen mail getoond. Open een mail van de afzender en "
                                                      "probeer het opnieuw.")));
    if (!sender.isString() || !contacts.isArray())
        return unreadable(seams, QStringLiteral("The message names no sender or no contacts."));
    const QString address = addressOf(sender.toString());
    // The address book's search also finds contacts whose address only
    // holds the sender's; the contact is the one of that very address.
    for (const QJsonValue &value : contacts.toArray()) {
        const QJsonObject contact = value.toObject();
        const QJsonObject properties = contact.value(QStringLiteral("properties")).toObject();
        const QString id = contact.value(QStringLiteral("id")).toString();
        if (id.isEmpty() || address.isEmpty())
            continue;
        for (const char *field : {"PrimaryEmail", "SecondEmail"}) {
            if (properties.value(QLatin1String(field)).toString().trimmed().compare(address, Qt::CaseInsensitive) == 0)
                return runAction({}, std::make_shared<Contact>(id, properties), std::move(seams));
        }
    }
    return refusal(userText(seams, QStringLiteral("De afzender $%$ staat in geen adresboek. Neem de afzender op in een "
                                                  "adresboek om zijn dossier te openen."),
                            {address}));
}

// A step of the mail program that failed before anything reached the host.
QJsonObject failedStep(const QJsonObject &message, const clsConnect::Seams &seams)
{
    const QString step = message.value(QStringLiteral("step")).toString();
    qWarning().noquote() << "archivonmailhost: the mail program failed a step:" << step;
    if (step == QLatin1String("contacts"))
        return refusal(userText(seams, QStringLiteral("Thunderbird kon de afzender niet in de adresboeken zoeken; er "
                                                      "is geen dossier geopend. Probeer het opnieuw.")));
    return refusal(userText(seams, QStringLiteral("Thunderbird kon de gekozen mails niet lezen; er is niets "
                                                  "opgeslagen. Probeer het opnieuw.")));
}

} // namespace

namespace ThunderbirdHost {

QJsonObject fncHandle(const QByteArray &prmMessage, clsConnect::Seams prmSeams)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(prmMessage, &error);
    if (error.error != QJsonParseError::NoError)
        return unreadable(prmSeams, QStringLiteral("The message is not JSON: %1").arg(error.errorString()));
    if (!document.isObject())
        return unreadable(prmSeams, QStringLiteral("The message is not a JSON object."));
    const QJsonObject message = document.object();
    const QString action = message.value(QStringLiteral("action")).toString();
    if (action == QLatin1String("store"))
        return storeMails(message, std::move(prmSeams));
    if (action == QLatin1String("open"))
        return openContact(message, std::move(prmSeams));
    if (action == QLatin1String("failed"))
        return failedStep(message, prmSeams);
    return unreadable(prmSeams, QStringLiteral("Unknown action \"%1\".").arg(action));
}

int fncServe(QIODevice &prmIn, QIODevice &prmOut, const QStringList &prmArguments, clsConnect::Seams prmSeams)
{
    // The mail program names the calling extension after the manifest; the
    // manifest lets only ours call, and the host checks it again.
    if (prmArguments.value(1) != kExtensionId) {
        // best effort: the host ends either way; an unwritten refusal is the end of the stream.
        (void)NativeMessaging::fncWrite(
            prmOut, refusal(userText(prmSeams, QStringLiteral("Dit onderdeel van Archivon werkt alleen met de "
                                                              "Archivon-uitbreiding van Thunderbird."))));
        return 1;
    }
    for (;;) {
        QByteArray message;
        switch (NativeMessaging::fncRead(prmIn, message)) {
        case NativeMessaging::Read::Message:
            if (!NativeMessaging::fncWrite(prmOut, fncHandle(message, prmSeams)))
                return 1;
            break;
        case NativeMessaging::Read::End:
            return 0;
        case NativeMessaging::Read::TooLong:
            // What follows the length cannot be told from a next message.
            // best effort: the host ends either way.
            (void)NativeMessaging::fncWrite(
                prmOut, refusal(userText(prmSeams,
                                         QStringLiteral("De gekozen mails zijn samen te groot om in één keer aan "
                                                        "Archivon te geven (meer dan $%$ MB). Kies minder mails "
                                                        "tegelijk."),
                                         {QString::number(NativeMessaging::kMostBytes / (1024 * 1024))})));
            return 1;
        case NativeMessaging::Read::Broken:
            return 1;
        }
    }
}

} // namespace ThunderbirdHost
