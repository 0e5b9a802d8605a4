// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "zone.h"
#include "logger.h"

namespace qly {

namespace {
void logOnZone(std::exception_ptr error)
{
    logError(QStringLiteral("Error on zone"), error);
}

ZoneHandler &currentHandler()
{
    static ZoneHandler handler = logOnZone;
    return handler;
}
} // namespace

ZoneHandler setZoneHandler(ZoneHandler handler)
{
    return std::exchange(currentHandler(), handler ? std::move(handler) : ZoneHandler(logOnZone));
}

void reportToZone(std::exception_ptr error)
{
    ZoneHandler handler = currentHandler(); // a copy: the handler may replace itself
    handler(std::move(error));
}

} // namespace qly
