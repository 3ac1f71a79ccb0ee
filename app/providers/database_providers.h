#pragma once
// The one local database of the run: opened on first use (in the user's documents directory) and
// closed with the container.

#include "core/offline/app_database.h"
#include "core/platform/app_services.h"
#include "core/state/state.h"

#include <memory>

inline const auto appDatabaseProvider = state::computed<std::shared_ptr<AppDatabase>>([](state::Ref &ref) {
    auto db = std::make_shared<AppDatabase>(
            []() -> QCoro::Task<QString> { co_return co_await appservices::pathProvider().documentsDirectory(); });
    ref.onDispose([db]() {
        auto closing = db->close();
        Q_UNUSED(closing);
    });
    return db;
});
