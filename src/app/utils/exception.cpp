// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "exception.h"

namespace qly {

QString errorText(const std::exception_ptr &error)
{
    if (!error)
        return QStringLiteral("null");
    try {
        std::rethrow_exception(error);
    } catch (const AppException &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace qly
