#pragma once

#include "providers/provider.h"

#include <QString>

#include "providers/task.h"

namespace qly {

// Translates a topic's HTML into another language. The translation feature provides it; until
// then the provider holds none and pages say that translation is not available.
class TranslationService {
public:
    virtual ~TranslationService() = default;
    virtual QCoro::Task<QString> translate(QString languageCode, QString html) = 0;
};

extern const Provider<TranslationService> translationServiceProvider;

} // namespace qly
