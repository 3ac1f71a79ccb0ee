#pragma once
// The ".env" asset. Start-up loads it into an in-memory map before the first view; the asset must be
// present and not empty. Nothing in the application reads its entries.

#include <QString>

namespace environment {

// Where the asset lives among the application's resources.
QString defaultAssetPath();

// Loads the asset at `assetPath` (lines "key=value") into the run's map. Throws AppError when the
// asset is missing, cannot be read or is empty.
void load(const QString &assetPath = defaultAssetPath());

// Whether a load succeeded during this run.
bool isLoaded();

} // namespace environment
