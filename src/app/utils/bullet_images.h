// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

namespace qly {

// The 16 x 16 bullet pictures of the content, as bare base64 PNG text (made at build time).
extern const char *const bulletBlackImage;
extern const char *const bulletGreenImage;
extern const char *const bulletRedImage;
extern const char *const bulletInnerImage;

} // namespace qly
