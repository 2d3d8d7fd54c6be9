#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

// The choice among the shared databases the INI file lists. Its texts are
// fixed: it shows before any translation can be read.
class frmSelectDatabase final : public QDialog {
    Q_OBJECT

public:
    explicit frmSelectDatabase(QWidget *parent = nullptr);

    void setLines(const QStringList &lines);

    // The line chosen with OK, counted from 0; stays 0 when the window is
    // closed otherwise, and is -1 for a typed text that matches no line.
    qint32 glbSelectedItem = 0;


    // Shows the lines modally over parent: the line chosen.
    static qint32 choose(const QStringList &lines, QWidget *parent = nullptr);

private:
    void cmdOk_Click();

    QLabel *m_lblText;
    QComboBox *m_cmbDatabase;
    QPushButton *m_cmdOk;
};
