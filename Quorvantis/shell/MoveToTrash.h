#pragma once
// Moving an item into the user's Trash (the freedesktop.org home Trash under the
// application-support folder: Trash/files holds the item, Trash/info its .trashinfo record).
#include <filesystem>

namespace qv {

// Moves the file, folder or link at `item` into the Trash under a name not yet used there.
// Returns nothing and never throws: any failure is dropped and the item stays where it was.
// Callers learn the outcome from the disk (the item is gone from its old path, or still there).
// Across file systems the item is copied and the original removed only once the copy is complete.
void moveToTrash(const std::filesystem::path& item) noexcept;

}  // namespace qv
