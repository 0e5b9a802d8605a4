// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "workspace.h"

namespace qly {

std::function<std::shared_ptr<Workspace>()> workspaceReader(Ref &ref)
{
    return [weak = ref.weak_from_this()]() -> std::shared_ptr<Workspace> {
        auto alive = weak.lock();
        if (!alive || !alive->mounted())
            return nullptr;
        return alive->read(workspaceProvider);
    };
}

} // namespace qly
