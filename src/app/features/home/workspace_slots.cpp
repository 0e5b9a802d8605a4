#include "workspace_slots.h"
#include "app/features/browse/browse_view.h"

namespace qly {

const Provider<WorkspaceSlots> workspaceSlotsProvider{QStringLiteral("workspaceSlotsProvider"),
                                                      [](Ref &) {
                                                          auto slots = std::make_shared<WorkspaceSlots>();
                                                          slots->panels[0] = [](ProviderContainer container) -> QWidget * {
                                                              return new BrowseView(container);
                                                          };
                                                          return slots;
                                                      }};

} // namespace qly
