#pragma once

#include "Clock.h"

#include <QDialog>

class QFrame;
class QLabel;
class clsTranslate;

// The splash window of the start-up: product, version and a notice, on
// top of everything. It goes by itself two seconds after it loaded, or at
// once on a key or a click anywhere on it.
class frmSplash final : public QDialog {
    Q_OBJECT

public:
    explicit frmSplash(QWidget *parent = nullptr, Clock &clock = Clock::system());

    clsTranslate *Translate() const { return m_translate; }
    // Loads the window in the translation's language.
    void setTranslate(clsTranslate *translate);

    // How long the window stays after it loaded, in milliseconds.
    static constexpr int tmrUnloadInterval = 2000;
    static constexpr int widthTwips = 7380;
    static constexpr int heightTwips = 4245;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();

    Clock &m_clock;
    clsTranslate *m_translate = nullptr;
    QFrame *m_frame1;
    QLabel *m_imgLogo;
    QLabel *m_lblProductName;
    QLabel *m_lblVersion;
    QLabel *m_lblCompany;
    QLabel *m_lblWarning;
    QLabel *m_lblCopyright;
};
