// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QString>

class QPrinter;
class QPrintPreviewDialog;
class QTextDocument;

namespace qly {

// The print page as a QTextDocument of its own HTML (its script left out).
QTextDocument *printDocument(const QString &page, const QString &title);

// Opens Qt's print preview of the print page over the active window: the reader prints from
// there to a printer or to a PDF file. Returns the dialog (it deletes itself when closed).
QPrintPreviewDialog *showPrintPreview(const QString &page, const QString &title);

} // namespace qly
