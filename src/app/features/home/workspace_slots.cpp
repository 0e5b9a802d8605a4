#include "workspace_slots.h"

namespace qly {

const Provider<WorkspaceSlots> workspaceSlotsProvider{QStringLiteral("workspaceSlotsProvider"),
                                                      [](Ref &) { return std::make_shared<WorkspaceSlots>(); }};

} // namespace qly
