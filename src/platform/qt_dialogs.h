#pragma once

#include "platform/dialogs.h"

class QWidget;

// Qt's input dialog, message box, print dialog and file choosers, modal over the given window.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent);

    std::optional<QString> prompt(const QString& text, const QString& title,
                                  const QString& defaultAnswer) override;
    void message(const QString& text, const QString& title) override;
    bool choosePrinter(QPrinter& printer) override;
    std::optional<QString> openFileName(const QString& title, const QString& path,
                                        const QString& filter) override;
    std::optional<QString> saveFileName(const QString& title, const QString& path,
                                        const QString& filter) override;

private:
    QWidget* m_parent;
};
