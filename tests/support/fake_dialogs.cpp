/*
 * Implements the scripted test dialogs. Prompts and file choosers record what they were shown,
 * then take the answers queued by answer() and answerFile() in order; messages and notices are
 * only recorded. A notice's id comes from the running count of messages, and closeNotice only
 * removes it from the open set. The print dialog applies the copies and PDF path set beforehand
 * and counts each time it is raised.
 */
#include "support/fake_dialogs.h"

#include <QPrinter>
#include <QtTest>

std::optional<QString> FakeDialogs::prompt(const QString& text, const QString& title,
                                           const QString& defaultAnswer)
{
    // Recorded before an answer is chosen, so prompts also lists the unscripted ones.
    prompts.append({text, title, defaultAnswer});
    if (m_answers.isEmpty()) {
        // An unscripted prompt is a test fault; answering Cancel keeps the run going.
        qWarning("FakeDialogs: unscripted prompt \"%s\"", qPrintable(title));
        return std::nullopt;
    }
    return m_answers.takeFirst();
}

void FakeDialogs::message(const QString& text, const QString& title)
{
    messages.append({text, title, QString()});
}

int FakeDialogs::notice(const QString& text, const QString& title)
{
    message(text, title);
    // The id is the message's one-based position: the third message shown yields 3.
    const int id = int(messages.size());
    m_openNotices.insert(id, text);
    return id;
}

void FakeDialogs::closeNotice(int id)
{
    m_openNotices.remove(id);
}

QStringList FakeDialogs::openNotices() const
{
    return m_openNotices.values();
}

bool FakeDialogs::choosePrinter(QPrinter& printer)
{
    ++printDialogs;
    // With no printCopies call, or after printCopies(nullopt), the dialog counts as cancelled.
    if (!m_copies)
        return false;
    printer.setCopyCount(*m_copies);
    // With no file set, the printer's output format is left as it was.
    if (!m_printFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_printFile);
    }
    return true;
}

std::optional<QString> FakeDialogs::chooseFile(const QString& title, const QString& path)
{
    fileDialogs.append({QString(), title, path});
    if (m_files.isEmpty()) {
        qWarning("FakeDialogs: unscripted file dialog \"%s\"", qPrintable(title));
        return std::nullopt;
    }
    return m_files.takeFirst();
}

std::optional<QString> FakeDialogs::openFileName(const QString& title, const QString& path, const QString&)
{
    return chooseFile(title, path);
}

std::optional<QString> FakeDialogs::saveFileName(const QString& title, const QString& path, const QString&)
{
    return chooseFile(title, path);
}
