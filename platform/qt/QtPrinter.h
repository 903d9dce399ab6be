// The Qt printer: one QPrinter for the process at its high resolution, a real printer or a
// PDF file as chosen in Qt's print dialog, painted through a QPainter.
#pragma once

class QPrinter;

// Installs the printer device (the backend does, while the application exists) and
// removes it again, freeing the QPrinter.
void InstallQtPrinter();
void RemoveQtPrinter();

// The process's QPrinter; nullptr while the device is not installed.
QPrinter* QtPrinter();

// The printer set-up dialog: Qt's print dialog on the process's printer, which offers a PDF
// file besides the installed printers. False when the user cancels it.
bool RunQtPrinterSetup();
