#pragma once

#include "BusyIndicator.h"
#include "ModalJob.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

// The busy box: a small window with a title and one line of text that a
// long operation shows while it works on the user-interface thread. The
// caller drives it (see BusyIndicator): new texts show at refresh(), which
// also lets pending events run, so that the program stays responsive
// between the caller's steps. While it shows, the work is a modal job:
// the commands of other starts wait for it rather than run in one of those
// pauses. Each operation makes its own box; the
// program makes it the busy box of code without windows with
// BusyIndicator::setFactory.
class frmBusy final : public QWidget, public BusyIndicator {
    Q_OBJECT
    Q_PROPERTY(QString prmCaption READ prmCaption WRITE setCaption)
    Q_PROPERTY(QString prmText READ prmText WRITE setText)
    Q_PROPERTY(bool AllowCancel READ AllowCancel WRITE setAllowCancel)

public:
    // The owner window only keeps the box in front of it; the box belongs
    // to whoever made it.
    explicit frmBusy(QWidget *owner = nullptr);

    QString prmCaption() const { return m_caption; }
    QString prmText() const { return m_text; }
    bool AllowCancel() const { return m_allowCancel; }

    void setCaption(const QString &caption) override { m_caption = caption; }
    void setText(const QString &text) override { m_text = text; }
    void setAllowCancel(bool allow) override { m_allowCancel = allow; }
    void showBusy() override;
    void refresh() override;
    void closeBusy() override;
    bool cancelIssued() const override { return m_cancelIssued; }

    QLabel *lblText() const { return m_lblText; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }

    // Outer heights in twips: with the cancel button, and cut off above
    // its row without it.
    static constexpr int heightWithCancel = 1680;
    static constexpr int heightWithoutCancel = 1170;

Q_SIGNALS:
    // The user clicked the cancel button; the box stays and the work goes
    // on unless the owner reacts.
    void EvCancelIssued();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void applyHeight();

    QPointer<QWidget> m_owner;
    QLabel *m_lblText;
    QPushButton *m_cmdCancel;
    QString m_caption;
    QString m_text;
    bool m_allowCancel = false;
    bool m_cancelIssued = false;
    std::optional<ModalJob> m_job;
};
