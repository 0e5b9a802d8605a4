#include "workspace_actions.h"

namespace qly {

const Provider<WorkspaceActions> workspaceActionsProvider{QStringLiteral("workspaceActionsProvider"),
                                                          [](Ref &) { return std::shared_ptr<WorkspaceActions>(); }};
const Provider<TranslationService> translationServiceProvider{
    QStringLiteral("translationServiceProvider"), [](Ref &) { return std::shared_ptr<TranslationService>(); }};

} // namespace qly
