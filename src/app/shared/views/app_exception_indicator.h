// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QWidget>

class QLabel;

namespace qly {

// A centred title ("Something went wrong" when none is given) and an optional message.
class AppExceptionIndicator final : public QWidget {
    Q_OBJECT
public:
    explicit AppExceptionIndicator(const QString &title = {}, const QString &message = {}, QWidget *parent = nullptr);

    QString title() const;
    QString message() const;

private:
    QLabel *m_title;
    QLabel *m_message = nullptr;
};

} // namespace qly
