#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

// The choice among the shared databases the INI file lists. It shows before
// the database with the translations is open: the caller hands in how its
// texts are said.
class frmSelectDatabase final : public QDialog {
    Q_OBJECT

public:
    explicit frmSelectDatabase(QWidget *parent = nullptr);

    void setLines(const QStringList &lines);

    // The line chosen with OK, counted from 0; stays 0 when the window is
    // closed otherwise, and is -1 for a typed text that matches no line.
    qint32 glbSelectedItem = 0;


    // The caption and the question in the user's language.
    void translate(const std::function<QString(const QString &)> &say);

    // Shows the lines modally over parent, its texts said by say: the line
    // chosen.
    static qint32 choose(const QStringList &lines, const std::function<QString(const QString &)> &say,
                         QWidget *parent = nullptr);

private:
    void cmdOk_Click();

    QLabel *m_lblText;
    QComboBox *m_cmbDatabase;
    QPushButton *m_cmdOk;
};
