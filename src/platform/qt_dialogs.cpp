/*
 * Wraps Qt's standard dialogs behind the Dialogs interface, each modal over the parent window.
 * Notices are the exception: they are shown without blocking and tracked by id, so that code can
 * close them later.
 */
#include "platform/qt_dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

// Qt's file choosers answer Cancel with an empty name.
std::optional<QString> chosenFile(const QString& path)
{
    // Any empty path, Cancel or not, counts as no choice.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace

QtDialogs::QtDialogs(QWidget* parent, PrinterChooser chooser)
    : m_parent(parent)
    , m_chooser(std::move(chooser))
{
}

std::optional<QString> QtDialogs::prompt(const QString& text, const QString& title,
                                         const QString& defaultAnswer)
{
    QInputDialog dialog(m_parent);
    dialog.setObjectName(QStringLiteral("inputPrompt"));
    dialog.setWindowTitle(title);
    dialog.setLabelText(text);
    dialog.setTextValue(defaultAnswer);
    // Cancel or closing the dialog gives nothing, unlike an accepted empty answer.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

void QtDialogs::message(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, m_parent);
    box.setObjectName(QStringLiteral("messageBox"));
    box.exec();
}

int QtDialogs::notice(const QString& text, const QString& title)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, m_parent);
    box->setObjectName(QStringLiteral("messageBox"));
    // The box deletes itself when closed, which turns its QPointer in m_notices null.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // As modal as message(), but the caller goes on: the box may be closed from code.
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    // Boxes the operator closed leave their names behind; forget those.
    m_notices.removeIf([](const auto& entry) { return entry.value().isNull(); });
    // Ids start at 1 and only grow, so an old id never names a newer box.
    const int id = ++m_lastNotice;
    m_notices.insert(id, box);
    return id;
}

void QtDialogs::closeNotice(int id)
{
    // An unknown id, or one whose box the operator already closed (a null pointer), does nothing;
    // either way the entry is gone.
    if (QMessageBox* box = m_notices.take(id))
        box->close();
}

bool QtDialogs::choosePrinter(QPrinter& printer)
{
    // With no chooser given there is no printer to choose, so the answer is false.
    return m_chooser && m_chooser(printer, m_parent);
}

std::optional<QString> QtDialogs::openFileName(const QString& title, const QString& path,
                                               const QString& filter)
{
    return chosenFile(QFileDialog::getOpenFileName(m_parent, title, path, filter));
}

std::optional<QString> QtDialogs::saveFileName(const QString& title, const QString& path,
                                               const QString& filter)
{
    return chosenFile(QFileDialog::getSaveFileName(m_parent, title, path, filter));
}
