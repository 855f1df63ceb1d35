/*
 * Shows Qt's print dialog over parent; true only when the operator accepts.
 */
#include "platform/print_dialog.h"

#include <QPrintDialog>
#include <QPrinter>

bool showPrintDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printDialog"));
    return dialog.exec() == QDialog::Accepted;
}
