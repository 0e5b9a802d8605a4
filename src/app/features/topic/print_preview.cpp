// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "print_preview.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>

namespace qly {

QTextDocument *printDocument(const QString &page, const QString &title)
{
    // The page's script prints from a browser; setHtml would show it as text.
    static const QRegularExpression script(QStringLiteral("<script\\b[^>]*>.*?</script\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    auto *document = new QTextDocument;
    document->setMetaInformation(QTextDocument::DocumentTitle, title);
    document->setHtml(QString(page).remove(script));
    return document;
}

QPrintPreviewDialog *showPrintPreview(const QString &page, const QString &title)
{
    auto *dialog = new QPrintPreviewDialog(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("printPreview"));
    dialog->setWindowTitle(QStringLiteral("Print \u2014 %1").arg(title));
    dialog->printer()->setDocName(title);
    QTextDocument *document = printDocument(page, title);
    document->setParent(dialog);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, document,
                     [document](QPrinter *printer) { document->print(printer); });
    dialog->open();
    return dialog;
}

} // namespace qly
