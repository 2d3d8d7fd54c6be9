#pragma once

#include "Scanner.h"

// The scanners SANE knows. SANE is started at the first question and
// stopped when the object goes; the devices it reads are those of its
// configuration (SANE_CONFIG_DIR, else the system's).
class SaneScanner final : public Scanner {
public:
    SaneScanner() = default;
    ~SaneScanner() override;
    SaneScanner(const SaneScanner &) = delete;
    SaneScanner &operator=(const SaneScanner &) = delete;

    [[nodiscard]] QList<Device> devices(QString *why) override;
    [[nodiscard]] Status scanPages(const QString &device, const Options &options, const PageTaker &onPage, QString *why,
                                   const Progress &progress = {}) override;

private:
    [[nodiscard]] bool start(QString *why);

    bool m_started = false;
};
