/*
 * Stands in for an office program behind the AddinHost interfaces, keeping all state in public
 * fields that a test fills beforehand and reads afterwards. Control enters at Application, which
 * hands out its bars, explorer and documents; Explorer and Inspector each carry a set of bars of
 * their own. Setters store the value and report success, while the refuse and fail flags make a
 * chosen call fail. Closed documents and deleted bars are marked and stay in their lists, but a
 * deleted button leaves its bar's list.
 */
#pragma once

#include "AddinHost.h"

#include <QFile>
#include <QMap>

// An office program for the add-in's tests: bars, buttons, documents and
// mail items that do what the test says and remember what was done to
// them.
namespace ScriptedHost {

struct Bar;

// A new button starts disabled and invisible with empty texts, so a test can tell which of these
// the code under test really set.
struct Button final : AddinHost::Button {
    QString m_caption;
    int style = 0;
    QString tag;
    QString onAction;
    QString tooltip;
    bool enabled = false;
    bool visible = false;
    bool deleted = false;
    // Plain back pointer, since the bar already owns the button through a shared_ptr; it must not
    // be followed once the bar is gone.
    Bar *bar = nullptr;

    QString caption() const override { return m_caption; }
    bool setCaption(const QString &v) override { m_caption = v; return true; }
    bool setStyle(int v) override { style = v; return true; }
    bool setTag(const QString &v) override { tag = v; return true; }
    bool setOnAction(const QString &v) override { onAction = v; return true; }
    bool setTooltipText(const QString &v) override { tooltip = v; return true; }
    bool setEnabled(bool v) override { enabled = v; return true; }
    bool setVisible(bool v) override { visible = v; return true; }
    bool deleteControl() override;
};

struct Bar final : AddinHost::CommandBar {
    QString m_name;
    QList<std::shared_ptr<Button>> controls;
    int position = 0;
    bool enabled = false;
    bool visible = true;
    bool deleted = false;
    bool refuseControls = false;

    explicit Bar(QString name) : m_name(std::move(name)) {}
    QString name() const override { return m_name; }
    int controlCount() const override { return int(controls.size()); }
    // Counts from one: with two controls, 1 and 2 give list entries 0 and 1, while 0 and 3 give
    // null. Deleting a control moves the later ones down by one, so a loop that deletes should run
    // from the highest index.
    AddinHost::ButtonPtr control(int i) override { return i >= 1 && i <= controls.size() ? controls.at(i - 1) : nullptr; }
    AddinHost::ButtonPtr addControl(int type) override
    {
        if (refuseControls || type != AddinHost::msoControlButton)
            return nullptr;
        auto button = std::make_shared<Button>();
        button->bar = this;
        controls << button;
        return button;
    }
    bool setPosition(int v) override { position = v; return true; }
    bool setEnabled(bool v) override { enabled = v; return true; }
    bool setVisible(bool v) override { visible = v; return true; }
    // Marks the bar only; it stays in Bars::bars for the test to inspect, and Bars::named passes
    // over it.
    bool deleteBar() override { deleted = true; return true; }
};

// Defined here because it needs the complete Bar.
inline bool Button::deleteControl()
{
    // Set before the removal, which may drop the last reference to this button; nothing after
    // removeAt may touch its members.
    deleted = true;
    if (bar) {
        for (qsizetype i = 0; i < bar->controls.size(); ++i) {
            if (bar->controls.at(i).get() == this) {
                bar->controls.removeAt(i);
                break;
            }
        }
    }
    return true;
}

struct Bars final : AddinHost::CommandBars {
    QList<std::shared_ptr<Bar>> bars;
    bool refuseNew = false;

    std::shared_ptr<Bar> named(const QString &name) const
    {
        // The first live match wins. After a bar is deleted and added again under the same name,
        // the list holds both and this returns the new one.
        for (const auto &bar : bars) {
            if (bar->name() == name && !bar->deleted)
                return bar;
        }
        return nullptr;
    }
    AddinHost::CommandBarPtr item(const QString &name) override { return named(name); }
    AddinHost::CommandBarPtr add(const QString &name) override
    {
        if (refuseNew)
            return nullptr;
        bars << std::make_shared<Bar>(name);
        return bars.last();
    }
};

struct Document final : AddinHost::Document {
    QString m_name;
    QString extension = QStringLiteral("doc");
    // What is on screen, saved or not.
    QByteArray content = "on screen";
    bool saveFails = false;
    bool closed = false;
    // Paths in the order of the saves, entered only once the whole content was written.
    QStringList savedAs;

    explicit Document(QString name) : m_name(std::move(name)) {}
    QString name() const override { return m_name; }
    QString fileExtension() const override { return extension; }
    bool saveAs(const QString &path, QString *why) override
    {
        if (saveFails) {
            *why = QStringLiteral("disk full");
            return false;
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return false;
        savedAs << path;
        return true;
    }
    bool close() override { closed = true; return true; }
};

struct Item final : AddinHost::Item {
    int cls = AddinHost::olMail;
    QString m_subject;
    QMap<QString, QString> properties;
    bool saveFails = false;

    int itemClass() const override { return cls; }
    QString subject() const override { return m_subject; }
    QString property(const QString &name) const override { return properties.value(name); }
    bool saveAs(const QString &path, QString *why) override
    {
        if (saveFails) {
            *why = QStringLiteral("refused");
            return false;
        }
        QFile file(path);
        // The newline makes even an empty subject write one byte, so the check for more than zero
        // still holds.
        return file.open(QIODevice::WriteOnly) && file.write(m_subject.toUtf8() + "\n") > 0;
    }
};

struct Explorer final : AddinHost::Explorer {
    QList<AddinHost::ItemPtr> items;
    std::shared_ptr<Bars> bars = std::make_shared<Bars>();
    QList<AddinHost::ItemPtr> selection() override { return items; }
    AddinHost::CommandBarsPtr commandBars() override { return bars; }
};

struct Inspector final : AddinHost::Inspector {
    std::shared_ptr<Bars> bars = std::make_shared<Bars>();
    AddinHost::ItemPtr item;
    AddinHost::CommandBarsPtr commandBars() override { return bars; }
    AddinHost::ItemPtr currentItem() override { return item; }
};

struct Application final : AddinHost::Application {
    QString m_name;
    // Null until the test sets it, as is the explorer, so a host without either can be played.
    std::shared_ptr<Bars> bars;
    std::shared_ptr<Explorer> explorer;
    bool inspectors = false;
    QList<std::shared_ptr<Document>> documents;
    bool visible = true;

    explicit Application(QString name) : m_name(std::move(name)) {}
    QString name() const override { return m_name; }
    AddinHost::CommandBarsPtr commandBars() override { return bars; }
    bool hasInspectors() const override { return inspectors; }
    AddinHost::ExplorerPtr activeExplorer() override { return explorer; }
    int documentCount() override
    {
        int open = 0;
        for (const auto &document : documents)
            open += document->closed ? 0 : 1;
        return open;
    }
    AddinHost::DocumentPtr activeDocument() override
    {
        // The open document added last counts as active: of A, B and C with C closed, this gives B
        // and documentCount gives 2.
        for (auto it = documents.rbegin(); it != documents.rend(); ++it) {
            if (!(*it)->closed)
                return *it;
        }
        return nullptr;
    }
    bool setVisible(bool v) override { visible = v; return true; }
};

} // namespace ScriptedHost
