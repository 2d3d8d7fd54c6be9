#pragma once

#include "AddinHost.h"
#include "PromptService.h"

#include <com/sun/star/awt/XWindowPeer.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QStringList>

// The office suite as the add-in's host: its Writer, Calc and Impress
// share one "Standard" bar (the standard toolbar of each module), the
// active document is the one of the frame the button was pressed in, and
// documents are saved in the suite's own formats.
namespace OfficeHost {

namespace css = com::sun::star;

// The modules whose standard toolbar carries the button.
QStringList modules();

class Application final : public AddinHost::Application {
public:
    explicit Application(css::uno::Reference<css::uno::XComponentContext> context);

    // The frame the next action works on; empty: the desktop's current one.
    void setFrame(const css::uno::Reference<css::frame::XFrame> &frame) { m_frame = frame; }

    QString name() const override { return QStringLiteral("LibreOffice"); }
    AddinHost::Kind kind() const override { return AddinHost::Kind::Documents; }
    AddinHost::CommandBarsPtr commandBars() override;
    bool hasInspectors() const override { return false; }
    AddinHost::ExplorerPtr activeExplorer() override { return nullptr; }
    int documentCount() override;
    AddinHost::DocumentPtr activeDocument() override;
    // Hidden, the suite keeps no window: a window that shows no document
    // (the Start Center) is closed, and the suite runs on until its next
    // start shows it again. Shown again there is nothing to do.
    bool setVisible(bool prmVisible) override;

private:
    css::uno::Reference<css::uno::XComponentContext> m_context;
    css::uno::Reference<css::frame::XFrame> m_frame;
};

// Messages and questions in the suite's own message boxes over the frame's
// window; once that window is gone (the stored document closed with it)
// over another of the suite's windows, and with none left on their own. A
// run without a person (a headless suite under a script) names its answers
// in ARCHIVON_ADDIN_ANSWERS (see ScriptedAnswers.h); the messages then go
// to the log. A question the suite cannot show takes its way out.
class Prompts final : public PromptService {
public:
    explicit Prompts(css::uno::Reference<css::uno::XComponentContext> context);
    void setFrame(const css::uno::Reference<css::frame::XFrame> &frame) { m_frame = frame; }

    int msgBox(const QString &text, int style, const QString &title) override;
    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText,
                     bool *accepted) override;

private:
    // The window a box stands over; empty when the suite has none left.
    css::uno::Reference<css::awt::XWindowPeer> parentWindow() const;

    css::uno::Reference<css::uno::XComponentContext> m_context;
    css::uno::Reference<css::frame::XFrame> m_frame;
    bool m_scripted = false;
    QStringList m_answers;
};

} // namespace OfficeHost
