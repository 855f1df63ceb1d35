#pragma once

#include "platform/dialogs.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// Dialogs for tests: prompts answered from a script, everything shown recorded.
class FakeDialogs final : public Dialogs {
public:
    struct Shown {
        QString text;
        QString title;
        QString defaultAnswer; // prompts only
    };

    // The next prompt's answer; nothing stands for Cancel.
    void answer(std::optional<QString> reply) { m_answers.append(std::move(reply)); }
    // What the print dialog will do: accept with this many copies, or cancel.
    void printCopies(std::optional<int> copies) { m_copies = copies; }
    // A print dialog accepted prints to this PDF file, as choosing "print to file" does.
    void printToFile(const QString& path) { m_printFile = path; }
    // The next file chooser's answer (open or save); nothing stands for Cancel.
    void answerFile(std::optional<QString> path) { m_files.append(std::move(path)); }

    std::optional<QString> prompt(const QString& text, const QString& title,
                                  const QString& defaultAnswer) override;
    void message(const QString& text, const QString& title) override;
    // Recorded in messages too; the notice stays open until closed.
    int notice(const QString& text, const QString& title) override;
    void closeNotice(int id) override;
    bool choosePrinter(QPrinter& printer) override;
    std::optional<QString> openFileName(const QString& title, const QString& path,
                                        const QString& filter) override;
    std::optional<QString> saveFileName(const QString& title, const QString& path,
                                        const QString& filter) override;

    QList<Shown> prompts;
    QList<Shown> messages;
    // The notices still open, by the text they show.
    QStringList openNotices() const;
    int printDialogs = 0;
    QList<Shown> fileDialogs; // the suggested path as defaultAnswer


private:
    QList<std::optional<QString>> m_answers;
    QMap<int, QString> m_openNotices;
    std::optional<int> m_copies;
    QString m_printFile;
    QList<std::optional<QString>> m_files;

    std::optional<QString> chooseFile(const QString& title, const QString& path);
};
