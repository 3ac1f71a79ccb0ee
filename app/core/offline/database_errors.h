#pragma once
// Failures of the local database.

#include "core/errors.h"

#include <QStringList>

// SQLite refused a statement, the file could not be opened, or the database is closed.
class DatabaseError : public AppError
{
public:
    explicit DatabaseError(QString message, int sqliteCode = 0)
        : AppError(std::move(message)), code_(sqliteCode)
    { }
    // SQLite's result code (0 when the failure is not SQLite's own).
    int code() const { return code_; }

private:
    int code_;
};

// A companion that the write check refused; nothing was written. `problems` holds one line per
// failing field, "<field>: <reason>".
class InvalidDataError : public AppError
{
public:
    InvalidDataError(const QString &companion, QStringList problems)
        : AppError(QStringLiteral("Datos inválidos en %1:\n%2").arg(companion, problems.join(u'\n'))),
          problems_(std::move(problems))
    { }
    const QStringList &problems() const { return problems_; }

private:
    QStringList problems_;
};
