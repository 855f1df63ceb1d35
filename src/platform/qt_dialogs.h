#pragma once

#include "platform/dialogs.h"

#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <functional>

class QWidget;

// Qt's input dialog, message box, print dialog and file choosers, modal over the given window.
class QtDialogs final : public Dialogs {
public:
    // The print dialog comes from whoever made these dialogs: it needs the print support, which
    // the panel loads only with what prints. Without one there is no printer to choose.
    using PrinterChooser = std::function<bool(QPrinter& printer, QWidget* parent)>;

    explicit QtDialogs(QWidget* parent, PrinterChooser chooser = {});

    std::optional<QString> prompt(const QString& text, const QString& title,
                                  const QString& defaultAnswer) override;
    void message(const QString& text, const QString& title) override;
    int notice(const QString& text, const QString& title) override;
    void closeNotice(int id) override;
    bool choosePrinter(QPrinter& printer) override;
    std::optional<QString> openFileName(const QString& title, const QString& path,
                                        const QString& filter) override;
    std::optional<QString> saveFileName(const QString& title, const QString& path,
                                        const QString& filter) override;

private:
    QWidget* m_parent;
    PrinterChooser m_chooser;
    QHash<int, QPointer<QMessageBox>> m_notices;
    int m_lastNotice = 0;
};
