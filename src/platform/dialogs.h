#pragma once

#include <QString>
#include <optional>

class QPrinter;

// The modal dialogs the handlers use. The panel shows Qt's; tests answer from a script.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A modal input prompt. The typed text on OK; nothing on Cancel.
    virtual std::optional<QString> prompt(const QString& text, const QString& title,
                                          const QString& defaultAnswer) = 0;

    // A modal message box with an OK button only and no icon.
    virtual void message(const QString& text, const QString& title) = 0;

    // The same box for news that may end by itself: shown without waiting, it stays until OK or
    // until closeNotice. The id names it for closeNotice; a box already closed is no matter.
    virtual int notice(const QString& text, const QString& title) = 0;
    virtual void closeNotice(int id) = 0;

    // The modal print dialog for this printer; false on Cancel.
    virtual bool choosePrinter(QPrinter& printer) = 0;

    // Modal file choosers, starting at path (a folder, or a file name to suggest); filter in
    // Qt's "Description (*.ext)" form. The chosen path; nothing on Cancel.
    virtual std::optional<QString> openFileName(const QString& title, const QString& path,
                                                const QString& filter) = 0;
    virtual std::optional<QString> saveFileName(const QString& title, const QString& path,
                                                const QString& filter) = 0;
};
