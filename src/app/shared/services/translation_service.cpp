#include "translation_service.h"

namespace qly {

const Provider<TranslationService> translationServiceProvider{
    QStringLiteral("translationServiceProvider"), [](Ref &) { return std::shared_ptr<TranslationService>(); }};

} // namespace qly
