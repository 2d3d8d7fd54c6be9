/*
 * Reads the controls of another program's window over the AT-SPI accessibility bus. controls()
 * connects to that bus, finds the program by its process id and the window by its title, and then
 * walks the tree of accessible objects level by level into a flat vector, from which the nested
 * result is built. The bus connection is kept between calls; the questions of one call share one
 * time budget through Reading. If the time runs out during the walk, the result is empty, not half
 * a tree.
 */
#include "AtspiControlInspector.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

Q_LOGGING_CATEGORY(lcAtspi, "archivon.atspi")

namespace {

// Replaces the default inspector while it is set. It is not owned, so whoever sets it has to keep
// it alive until it is replaced or set back to null.
ControlInspector *g_inspector = nullptr;

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kText = QStringLiteral("org.a11y.atspi.Text");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
// AT-SPI's path for "no object"; refsOf leaves such references out.
const QString kNullPath = QStringLiteral("/org/a11y/atspi/null");

// The kinds of control whose contents are what they show; for every other
// control its name is (a label's, a button's text).
bool showsContents(const QString &role)
{
    // Compared with the answer of GetRoleName, which is the untranslated role name.
    static const QStringList roles{QStringLiteral("text"), QStringLiteral("entry"), QStringLiteral("text box"),
                                   QStringLiteral("editbar"), QStringLiteral("spin button")};
    return roles.contains(role);
}

// A password box keeps its contents to itself.
bool isPassword(const QString &role)
{
    return role == QLatin1String("password text");
}

// One accessible object: the connection that owns it and its path there.
struct Ref {
    QString service;
    QString path;
};

// An error, a timeout and an answer without arguments all give false, so after this test
// constFirst() can be used.
bool isReply(const QDBusMessage &message)
{
    return message.type() == QDBusMessage::ReplyMessage && !message.arguments().isEmpty();
}

// Reads an array of (service, path) structures, the form in which GetChildren answers. A failed
// call gives an empty list, the same as an object without children.
QList<Ref> refsOf(const QDBusMessage &reply)
{
    QList<Ref> refs;
    if (!isReply(reply))
        return refs;
    const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
    // A reply of another type gives an argument that is no array, and reading it as one would
    // fail.
    if (argument.currentType() != QDBusArgument::ArrayType)
        return refs;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString service;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> service >> path;
        argument.endStructure();
        if (!service.isEmpty() && path.path() != kNullPath)
            refs.append({service, path.path()});
    }
    argument.endArray();
    return refs;
}

QString textOf(const QDBusMessage &reply)
{
    if (!isReply(reply))
        return QString();
    const QVariant value = reply.arguments().constFirst();
    // A property read with Get comes wrapped in a D-Bus variant, while GetRoleName and GetText
    // give a plain string; both end up as text here.
    if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        return value.value<QDBusVariant>().variant().toString();
    return value.toString();
}

} // namespace

ControlInspector &ControlInspector::instance()
{
    static AtspiControlInspector desktop;
    return g_inspector ? *g_inspector : desktop;
}

void ControlInspector::setInstance(ControlInspector *inspector)
{
    g_inspector = inspector;
}

// A named connection stays registered with Qt until disconnectFromBus is called, so dropping the
// object alone would leave it open.
struct AtspiControlInspector::Bus {
    QString name;
    QDBusConnection connection{QString()};

    ~Bus() { QDBusConnection::disconnectFromBus(name); }
};

namespace {

// The questions of one reading, all under one deadline.
class Reading {
public:
    // Holds the connection by reference, so the connection has to outlive the reading.
    Reading(QDBusConnection &bus, int budgetMs) : m_bus(bus), m_deadline(budgetMs) { }

    bool expired() const { return m_deadline.hasExpired(); }

    // Sends the question without waiting. Its timeout is what is left of the budget, so a later
    // question gets less time.
    QDBusPendingCall ask(const Ref &ref, const QString &interface, const QString &method,
                         const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(ref.service, ref.path, interface, method);
        message.setArguments(arguments);
        return m_bus.asyncCall(message, remaining());
    }
    QDBusPendingCall askName(const Ref &ref)
    {
        // Name is a property, not a method, so it is asked through the Properties interface.
        return ask(ref, kProperties, QStringLiteral("Get"), {kAccessible, QStringLiteral("Name")});
    }
    // The answer, or an error message when none came in time.
    QDBusMessage answer(QDBusPendingCall &call)
    {
        call.waitForFinished();
        return call.reply();
    }

private:
    // At least 1 ms, because -1 would mean the D-Bus default timeout, which could go far beyond
    // the budget.
    int remaining() const { return int(qMax<qint64>(1, m_deadline.remainingTime())); }

    QDBusConnection &m_bus;
    QDeadlineTimer m_deadline;
};

// Children are indexes into the vector of nodes, as pointers would dangle once the vector grows.
struct Node {
    Ref ref;
    int depth = 0;
    QString role;
    QString text;
    std::vector<int> children;
};

} // namespace

AtspiControlInspector::AtspiControlInspector(const QString &busAddress) : m_address(busAddress) { }

// Defaulted here, where Bus is a complete type, because m_bus has to be able to delete it.
AtspiControlInspector::~AtspiControlInspector() = default;

QList<ControlInspector::Control> AtspiControlInspector::controls(WindowSystem::WindowId window, qint64 processId,
                                                                const QString &title, int budgetMs)
{
    // The window is found by process and title instead.
    Q_UNUSED(window)
    // Our own windows would answer only once this question has ended.
    if (processId != 0 && processId == QCoreApplication::applicationPid())
        return {};

    // Starts before the connection is made, so time spent on finding the bus is taken from the
    // reading.
    QDeadlineTimer deadline(budgetMs);
    // A connection that was lost is dropped and made anew. The address comes from the constructor,
    // else from the environment, else from the session bus.
    if (!m_bus || !m_bus->connection.isConnected()) {
        m_bus.reset();
        QString address = m_address;
        if (address.isEmpty())
            address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
        if (address.isEmpty()) {
            // A connection of its own: the session bus the environment
            // names now, not the one the program may have met earlier.
            const QString sessionName =
                QStringLiteral("archivon-session-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
            QDBusConnection session = QDBusConnection::connectToBus(QDBusConnection::SessionBus, sessionName);
            // Closes the session connection on each way out of this block; it serves only to ask
            // for the address.
            const auto closeSession = qScopeGuard([&sessionName] { QDBusConnection::disconnectFromBus(sessionName); });
            if (!session.isConnected())
                return {};
            const QDBusMessage reply = session.call(
                QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                               QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                QDBus::Block, int(qMax<qint64>(1, deadline.remainingTime())));
            address = isReply(reply) ? reply.arguments().constFirst().toString() : QString();
            if (address.isEmpty()) {
                qCInfo(lcAtspi) << "no accessibility bus:" << reply.errorMessage();
                return {};
            }
        }
        auto bus = std::make_unique<Bus>();
        // connectToBus gives back an existing connection if the name is already in use, so a
        // unique name makes sure of a new one.
        bus->name = QStringLiteral("archivon-atspi-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        bus->connection = QDBusConnection::connectToBus(address, bus->name);
        if (!bus->connection.isConnected()) {
            qCInfo(lcAtspi) << "cannot reach the accessibility bus:" << bus->connection.lastError().message();
            return {};
        }
        // Stored only once connected, so after a failure the next call tries again.
        m_bus = std::move(bus);
    }
    if (deadline.hasExpired())
        return {};
    Reading reading(m_bus->connection, int(qMax<qint64>(1, deadline.remainingTime())));

    // The programs that describe their windows, and of those the one that
    // shows this window.
    QDBusPendingCall appsCall = reading.ask({kRegistry, kRootPath}, kAccessible, QStringLiteral("GetChildren"));
    QList<Ref> apps = refsOf(reading.answer(appsCall));
    if (processId != 0) {
        // The bus itself knows which process owns a connection. All questions are sent before the
        // first answer is awaited, and pids[i] belongs to apps[i].
        std::vector<QDBusPendingCall> pids;
        for (const Ref &app : apps) {
            pids.push_back(reading.ask({QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus")},
                                       QStringLiteral("org.freedesktop.DBus"),
                                       QStringLiteral("GetConnectionUnixProcessID"), {app.service}));
        }
        QList<Ref> ofProcess;
        for (size_t i = 0; i < pids.size(); ++i) {
            const QDBusMessage reply = reading.answer(pids[i]);
            if (isReply(reply) && reply.arguments().constFirst().toLongLong() == processId)
                ofProcess.append(apps.at(qsizetype(i)));
        }
        apps = ofProcess;
    }
    if (reading.expired())
        return {};

    // Its windows, of which the one with this title (or its only one).
    QList<Ref> frames;
    for (const Ref &app : apps) {
        QDBusPendingCall call = reading.ask(app, kAccessible, QStringLiteral("GetChildren"));
        frames += refsOf(reading.answer(call));
    }
    std::vector<QDBusPendingCall> names;
    for (const Ref &frame : frames)
        names.push_back(reading.askName(frame));
    std::optional<Ref> frame;
    for (size_t i = 0; i < names.size(); ++i) {
        // The first window with the title wins; once it is found, the && no longer waits for the
        // other answers.
        if (!frame && textOf(reading.answer(names[i])) == title)
            frame = frames.at(qsizetype(i));
    }
    // A single window is taken in spite of another title only if the process is known; otherwise
    // it could belong to any program.
    if (!frame && processId != 0 && frames.size() == 1)
        frame = frames.constFirst();
    if (!frame || reading.expired())
        return {};

    // Level by level: every question of a level is sent before the first
    // answer is awaited, so a window costs a few round trips, not one per
    // control.
    std::vector<Node> nodes{{*frame, 0, QString(), QString(), {}}};
    // Indexes of the nodes to be read next; index 0 is the window itself.
    std::vector<int> level{0};
    while (!level.empty()) {
        struct Asked {
            QDBusPendingCall children, role, name, interfaces;
        };
        std::vector<Asked> asked;
        asked.reserve(level.size());
        for (const int index : level) {
            const Ref &ref = nodes[size_t(index)].ref;
            asked.push_back({reading.ask(ref, kAccessible, QStringLiteral("GetChildren")),
                             reading.ask(ref, kAccessible, QStringLiteral("GetRoleName")), reading.askName(ref),
                             reading.ask(ref, kAccessible, QStringLiteral("GetInterfaces"))});
        }
        // Text questions that follow from this level's roles. They are also sent first and awaited
        // together after the loop.
        std::vector<std::pair<int, QDBusPendingCall>> contents;
        std::vector<int> next;
        for (size_t i = 0; i < level.size(); ++i) {
            Node &node = nodes[size_t(level[i])];
            const QDBusMessage children = reading.answer(asked[i].children);
            const QDBusMessage role = reading.answer(asked[i].role);
            const QDBusMessage name = reading.answer(asked[i].name);
            const QDBusMessage interfaces = reading.answer(asked[i].interfaces);
            // Tested before the role, because a question that timed out would otherwise look like
            // a control that has gone.
            if (reading.expired())
                return {};
            // A control that went while it was read has nothing to show.
            if (!isReply(role))
                continue;
            node.role = textOf(role);
            node.text = textOf(name);
            const QStringList kinds = isReply(interfaces) ? interfaces.arguments().constFirst().toStringList()
                                                          : QStringList();
            // For a text control the name is replaced by the contents; 0 and -1 ask for the text
            // from start to end. A password box keeps just its name.
            if (!isPassword(node.role) && showsContents(node.role) && kinds.contains(kText)) {
                node.text.clear();
                contents.emplace_back(level[i], reading.ask(node.ref, kText, QStringLiteral("GetText"), {0, -1}));
            }
            // A node at the greatest depth keeps its role and text, but its children are not read.
            if (node.depth >= kMaxDepth)
                continue;
            // Copied because push_back below can move the nodes and leave the reference node
            // dangling.
            const int depth = node.depth;
            std::vector<int> held;
            for (const Ref &child : refsOf(children)) {
                // The limit counts the nodes of the whole tree, window included; what was found up
                // to there is still returned.
                if (nodes.size() >= size_t(kMaxControls))
                    break;
                held.push_back(int(nodes.size()));
                next.push_back(int(nodes.size()));
                nodes.push_back({child, depth + 1, QString(), QString(), {}});
            }
            // The vector may have moved: the node is found again.
            nodes[size_t(level[i])].children = std::move(held);
        }
        for (auto &[index, call] : contents)
            nodes[size_t(index)].text = textOf(reading.answer(call));
        if (reading.expired())
            return {};
        level = std::move(next);
    }

    // Turns the indexes into nested lists. If the window holds A and B, and A holds C, the nodes
    // are 0 to 3 in the order window, A, B, C, and build(0) gives A with C inside it, then B. The
    // window itself is not in the result, and texts are cut to kMaxText here.
    std::function<QList<Control>(int)> build = [&](int index) {
        QList<Control> result;
        for (const int child : nodes[size_t(index)].children) {
            const Node &node = nodes[size_t(child)];
            result.append({node.role, node.text.left(kMaxText), build(child)});
        }
        return result;
    };
    return build(0);
}
