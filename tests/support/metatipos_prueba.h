#pragma once
// Types of test data columns that tests of several areas use, declared once: the sources of one test
// program are compiled together in the unity build, where a second declaration is an error.

#include "core/json/json.h"

#include <QMetaType>
#include <QString>

#include <optional>

Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)
