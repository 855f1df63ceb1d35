#pragma once

class QPrinter;
class QWidget;

// Qt's modal print dialog for this printer, over parent; false on Cancel. Apart from the other
// dialogs because it brings the print support, which the panel loads only with what prints.
bool showPrintDialog(QPrinter& printer, QWidget* parent);
